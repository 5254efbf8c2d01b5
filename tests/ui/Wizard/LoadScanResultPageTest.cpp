// The Load Scan Result page over real saved results: Quick Scans of the sample disc in
// two emulated drives saved as the main window saves them, listed newest first with a
// damaged file left out, loaded only while their drive holds their medium.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Kernel/FileTree/FileTree.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RecoveryWizardDlg.h"

namespace fs = std::filesystem;

namespace {

std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::vector<char>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Rewrites the save time of a saved result: after the signature (16 bytes), the two
// types and the name length (12 bytes) and the name.
void SetSavedTime(const fs::path& path, std::array<u16, 8> time) {
  std::vector<char> bytes = ReadAll(path);
  QVERIFY(bytes.size() > 28);
  i32 nameLength = 0;
  std::memcpy(&nameLength, bytes.data() + 24, 4);
  QVERIFY(nameLength >= 0 && bytes.size() >= 28 + static_cast<size_t>(nameLength) + 16);
  for (size_t i = 0; i < 8; ++i) {
    bytes[28 + nameLength + 2 * i] = static_cast<char>(time[i] & 0xFF);
    bytes[28 + nameLength + 2 * i + 1] = static_cast<char>(time[i] >> 8);
  }
  WriteAll(path, bytes);
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void ClickRow(QTreeWidget* list, int row) {
  QTreeWidgetItem* item = list->topLevelItem(row);
  QVERIFY(item);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Opens a wizard and goes to the Load page.
void OpenLoadPage(CRecoveryWizardDlg& wizard) {
  wizard.show();
  QRadioButton* load = wizard.Welcome().LoadResultButton();
  QTest::mouseClick(load, Qt::LeftButton, {}, QPoint(8, load->height() / 2));
  QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
  Settle();
  QCOMPARE(wizard.GetActiveIndex(), 1);
}

}  // namespace

class LoadScanResultPageTest : public QObject {
  Q_OBJECT

 private slots:
  // Each function begins with both drives holding their media and an empty folder of
  // results, whatever another one left.
  void init() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    m_pDrive0 = std::make_unique<uitest::EmulatedDrive>(0, uitest::GetSampleDisc().cue.string());
    m_pDrive1 = std::make_unique<uitest::EmulatedDrive>(1, uitest::GetSampleDisc().iso.string());
  }

  void cleanup() {
    m_pDrive1.reset();
    m_pDrive0.reset();
    m_pScratch.reset();
  }

  void cleanupTestCase() { UiObjects::Destroy(); }

  void listsNewestFirstAndLoadsOnlyOnTheSameMedium() {
    CRecoveryContext& context = GetRecoveryContext();
    context.EnumerateDevices(nullptr);
    for (int device : {0, 1}) {
      context.SelectDevice(device);
      QVERIFY(uitest::QuickScan(context));
      context.SetScanResultPath("");
      context.AutoSaveScanResult();
    }
    const fs::path folder = CRecoveryContext::GetResumeFolder();
    const fs::path first = folder / "LastProgress-0.RRS";
    const fs::path second = folder / "LastProgress-1.RRS";
    QVERIFY(fs::exists(first) && fs::exists(second));
    // The first drive's result is the older one, whatever the file names say.
    SetSavedTime(first, {2008, 1, 0, 6, 9, 5, 3, 0});
    SetSavedTime(second, {2024, 5, 1, 6, 7, 8, 9, 0});
    WriteAll(folder / "garbage.rrs", {'n', 'o', 't', ' ', 'a', ' ', 'r', 'e', 's', 'u', 'l', 't'});
    std::vector<char> cut = ReadAll(first);
    cut.resize(30);
    WriteAll(folder / "cut.rrs", cut);

    context.ClearTrees();
    context.GetFileSystemFactory().DestroyAll();
    context.SelectDevice(-1);
    uitest::MessageRecorder boxes;
    {
      CRecoveryWizardDlg wizard;
      OpenLoadPage(wizard);
      QTreeWidget* list = wizard.LoadScanResult().ResultList();
      QCOMPARE(list->topLevelItemCount(), 2);
      QVERIFY(list->topLevelItem(0)->text(0).startsWith("(E:) "));
      QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("2024-5-6 7:8:9"));
      QVERIFY(list->topLevelItem(1)->text(0).startsWith("(D:) "));
      QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("2008-1-6 9:5:3"));

      ClickRow(list, 1);
      QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
      Settle();
      QVERIFY(!wizard.isVisible());
      QCOMPARE(wizard.result(), int(QDialog::Accepted));
      QVERIFY(!wizard.IsNewScan());
    }
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(context.GetSelectedDevice(), 0);
    QCOMPARE(context.GetScanResultPath(), first.string());
    QVERIFY(KFileTree::FirstChild(context.GetFoundTree()->GetRoot()) != nullptr);

    // The first drive now holds the other medium (another sector count): its result no
    // longer loads, and the page stays usable.
    m_pDrive0.reset();
    m_pDrive0 = std::make_unique<uitest::EmulatedDrive>(0, uitest::GetSampleDisc().iso.string());
    {
      CRecoveryWizardDlg wizard;
      OpenLoadPage(wizard);
      QTreeWidget* list = wizard.LoadScanResult().ResultList();
      ClickRow(list, 1);
      QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
      Settle();
      QVERIFY(wizard.isVisible());
      QCOMPARE(wizard.GetActiveIndex(), 1);
      QCOMPARE(boxes.Boxes().size(), size_t{1});
      QCOMPARE(boxes.Boxes()[0].text, UiString(kIdsResumeFailed));
      QCOMPARE(boxes.Boxes()[0].type & mb::kIconMask, mb::kIconError);
      QVERIFY(KFileTree::FirstChild(context.GetFoundTree()->GetRoot()) == nullptr);

      // The second drive still holds its medium.
      ClickRow(list, 0);
      QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
      Settle();
      QVERIFY(!wizard.isVisible());
      QCOMPARE(wizard.result(), int(QDialog::Accepted));
    }
    QCOMPARE(context.GetSelectedDevice(), 1);
    QCOMPARE(context.GetScanResultPath(), second.string());
  }

  void aResultThatMayOnlyBeReadIsListedAndLoads() {
    m_pDrive1.reset();
    CRecoveryContext& context = GetRecoveryContext();
    context.EnumerateDevices(nullptr);
    const fs::path folder = CRecoveryContext::GetResumeFolder();
    context.SelectDevice(0);
    QVERIFY(uitest::QuickScan(context));
    context.SetScanResultPath("");
    context.AutoSaveScanResult();
    const fs::path result = folder / "LastProgress-0.RRS";
    QVERIFY(fs::exists(result));

    // Mode 0444 in a folder of mode 0555, and, in a mount namespace of this process's
    // own, on a read-only mount: there not even root may open it for writing.
    QCOMPARE(::chmod(result.c_str(), 0444), 0);
    QCOMPARE(::chmod(folder.c_str(), 0555), 0);
    const bool mounted = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                         mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    const int writable = ::open(result.c_str(), O_RDWR | O_CLOEXEC);
    if (writable >= 0) ::close(writable);
    const auto restore = [&] {
      if (mounted) umount2(folder.c_str(), MNT_DETACH);
      ::chmod(folder.c_str(), 0755);
      ::chmod(result.c_str(), 0644);
    };
    if (writable >= 0) {
      restore();
      QSKIP("the result stays writable here (root without a mount namespace)");
    }

    context.ClearTrees();
    context.GetFileSystemFactory().DestroyAll();
    context.SelectDevice(-1);
    uitest::MessageRecorder boxes;
    bool accepted = false;
    int listed = 0;
    {
      CRecoveryWizardDlg wizard;
      OpenLoadPage(wizard);
      QTreeWidget* list = wizard.LoadScanResult().ResultList();
      listed = list->topLevelItemCount();
      if (listed == 1) {
        ClickRow(list, 0);
        QTest::mouseClick(wizard.NextButton(), Qt::LeftButton);
        Settle();
        accepted = !wizard.isVisible() && wizard.result() == int(QDialog::Accepted);
      }
    }
    restore();
    QCOMPARE(listed, 1);
    QVERIFY(accepted);
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(context.GetSelectedDevice(), 0);
    QCOMPARE(context.GetScanResultPath(), result.string());
    QVERIFY(KFileTree::FirstChild(context.GetFoundTree()->GetRoot()) != nullptr);
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDrive0;
  std::unique_ptr<uitest::EmulatedDrive> m_pDrive1;
};

QTEST_MAIN(LoadScanResultPageTest)
#include "LoadScanResultPageTest.moc"
