// The program as a user drives it: Start, the wizard, a Quick Scan of the sample disc,
// the folder tree and the counts, the automatic scan result, a filter, the checks of
// the Preview command, and Save of a checked folder.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <map>

#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileListCtrl.h"
#include "ui/Browser/FileTreeCtrl.h"
#include "ui/Browser/FileTreeModel.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Filter/AdvancedFilterDlg.h"
#include "ui/MainWindow/RecoveryMainDlg.h"
#include "ui/MainWindow/StatusBarWnd.h"
#include "ui/MainWindow/TopBarWnd.h"
#include "ui/Save/SaveNames.h"
#include "ui/Save/SaveSettingDlg.h"
#include "ui/Save/SavingFileDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/Wizard/RecoveryWizardDlg.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "ui/Wizard/RecoveryWizardPage_DeepScanSetting.h"
#include "ui/Wizard/RecoveryWizardPage_LoadScanResult.h"
#include "ui/Wizard/RecoveryWizardPage_RecoveryMethod.h"
#include "ui/Wizard/RecoveryWizardPage_SelectDevice.h"
#include "ui/Wizard/RecoveryWizardPage_Welcome.h"

namespace fs = std::filesystem;

namespace {

// Acts on the first modal window of type T that opens, once.
template <typename T>
void WhenModalOpens(const std::function<void(T*)>& act) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (T* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(window);
    }
  });
  poll->start(20);
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

void ClickNext(CRecoveryWizardDlg* wizard) {
  QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
  Settle();
}

void ClickRow(QTreeWidget* list, int row) {
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
  Settle();
}

void ClickRadio(QRadioButton* button) {
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
  Settle();
}

// A Quick Scan of drive row.
void ChooseQuickScan(CRecoveryWizardDlg* wizard, int row) {
  ClickNext(wizard);  // Welcome: a new scan
  ClickRow(wizard->SelectDevicePage().DeviceList(), row);
  ClickNext(wizard);
  ClickNext(wizard);  // Quick Scan
}

void ChooseNewQuickScan(CRecoveryWizardDlg* wizard) { ChooseQuickScan(wizard, 0); }

// A Full Scan with Deep Scan of drive row.
void ChooseFullScanWithDeepScan(CRecoveryWizardDlg* wizard, int row) {
  ClickNext(wizard);
  ClickRow(wizard->SelectDevicePage().DeviceList(), row);
  ClickNext(wizard);
  ClickRadio(wizard->RecoveryMethod().FullScanButton());
  ClickNext(wizard);
  ClickRadio(wizard->DeepScanSetting().UseButton());
  ClickNext(wizard);
}

// Start, with the wizard that opens answered by choose.
void StartWith(CTopBarWnd* bar, const std::function<void(CRecoveryWizardDlg*)>& choose) {
  WhenModalOpens<CRecoveryWizardDlg>(choose);
  QTest::mouseClick(bar->Button(CTopBarWnd::kCommandStart), Qt::LeftButton);
}

void ChooseNewestResult(CRecoveryWizardDlg* wizard) {
  ClickRadio(wizard->Welcome().LoadResultButton());
  ClickNext(wizard);
  ClickRow(wizard->LoadScanResult().ResultList(), 0);
  ClickNext(wizard);
}

// The sample disc's data track with a ddrescue mapfile marking 20 sectors unreadable.
fs::path DamagedImage(const fs::path& folder) {
  const fs::path image = folder / "damaged.iso";
  fs::copy_file(uitest::GetSampleDisc().iso, image, fs::copy_options::overwrite_existing);
  testsupport::WriteWholeFile(folder / "damaged.iso.map", testsupport::DdrescueMapText(fs::file_size(image), {{40, 20}}));
  return image;
}

// Every regular file below folder, by its path relative to folder.
std::map<fs::path, std::vector<uint8_t>> FilesBelow(const fs::path& folder) {
  std::map<fs::path, std::vector<uint8_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder)] = testsupport::ReadWholeFile(entry.path());
  }
  return files;
}

// A saved file's path without its track and reader folders (Track01/ORVTEST(Joliet)):
// its path on the disc.
fs::path PathOnDisc(const fs::path& saved) {
  fs::path rest;
  int skipped = 0;
  for (const fs::path& part : saved) {
    if (skipped < 2) {
      ++skipped;
    } else {
      rest /= part;
    }
  }
  return rest;
}

// Save, then the save dialog: the folder typed into its path and OK.
void SaveInto(CTopBarWnd* bar, const fs::path& folder) {
  WhenModalOpens<CSaveSettingDlg>([folder](CSaveSettingDlg* setting) {
    QLineEdit* path = setting->GetPathEdit();
    path->setFocus();
    path->selectAll();
    QTest::keyClick(path, Qt::Key_Delete);
    QTest::keyClicks(path, QString::fromStdString(folder.string()));
    QTest::mouseClick(setting->GetOkButton(), Qt::LeftButton);
  });
  QTest::mouseClick(bar->Button(CTopBarWnd::kCommandSave), Qt::LeftButton);
}

}  // namespace

class MainWindowEndToEndTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    m_pDisc = std::make_unique<uitest::EmulatedDrive>(0, uitest::GetSampleDisc().cue.string());
  }

  void cleanupTestCase() {
    m_pDisc.reset();
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void quickScanFilterAndPreviewChecks() {
    uitest::MessageRecorder boxes;
    CRecoveryMainDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CTopBarWnd* bar = window.TopBar();

    StartWith(bar, &ChooseNewQuickScan);
    QVERIFY(window.Browser()->isVisible());
    QVERIFY(bar->Button(CTopBarWnd::kCommandSave)->isEnabled());
    QVERIFY(bar->Button(CTopBarWnd::kCommandFilter)->isEnabled());
    QVERIFY(bar->Button(CTopBarWnd::kCommandPreview)->isEnabled());
    // 12 files (the deleted "Old" folder left aside) under their ISO9660 and their
    // Joliet names, and two audio tracks.
    QVERIFY2(window.StatusBar()->CountsText().startsWith(QStringLiteral("Found files:26 (")),
             qPrintable(window.StatusBar()->CountsText()));
    QCOMPARE(window.StatusBar()->FilterText(), QStringLiteral("Filter: OFF"));
    QVERIFY(fs::exists(fs::path(CRecoveryContext::GetResumeFolder()) / "LastProgress-0.RRS"));

    // Nothing selected in the list: Preview says so.
    QTest::mouseClick(bar->Button(CTopBarWnd::kCommandPreview), Qt::LeftButton);
    QVERIFY(boxes.Saw(QStringLiteral("Please select a file to preview.")));

    // Filter by name: only the JPEG pictures stay.
    WhenModalOpens<CAdvancedFilterDlg>([](CAdvancedFilterDlg* filter) {
      filter->PatternBox()->lineEdit()->setText(QStringLiteral("*.jpg"));
      QTest::mouseClick(filter->OkButton(), Qt::LeftButton);
    });
    QTest::mouseClick(bar->Button(CTopBarWnd::kCommandFilter), Qt::LeftButton);
    QVERIFY2(window.StatusBar()->CountsText().startsWith(QStringLiteral("Found files:4 (")),
             qPrintable(window.StatusBar()->CountsText()));
    QCOMPARE(window.StatusBar()->FilterText(), QStringLiteral("Filter: ON"));

    // Start again on a result asks first; No keeps everything.
    boxes.Answer(mb::kIdNo);
    QTest::mouseClick(bar->Button(CTopBarWnd::kCommandStart), Qt::LeftButton);
    QVERIFY(boxes.Saw(QStringLiteral(
        "Starting a new scan will close the current search results. Do you want to continue anyway?")));
    QVERIFY(window.Browser()->isVisible());
    QCOMPARE(window.StatusBar()->FilterText(), QStringLiteral("Filter: ON"));
  }

  void fullScanOfADamagedDiscThenItsResultLoadsAgain() {
    uitest::MessageRecorder boxes(mb::kIdYes);
    testsupport::ScratchDir work;
    uitest::EmulatedDrive damaged(1, DamagedImage(work.path()).string());
    CRecoveryMainDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CTopBarWnd* bar = window.TopBar();

    StartWith(bar, [](CRecoveryWizardDlg* wizard) { ChooseFullScanWithDeepScan(wizard, 1); });
    QVERIFY(window.Browser()->isVisible());
    // The tree opens at its top: the drive row is the first one shown.
    CFileTreeCtrl& tree = window.Browser()->GetTreeCtrl();
    Settle();
    QCOMPARE(tree.verticalScrollBar()->value(), 0);
    QCOMPARE(tree.indexAt(QPoint(30, 1)), tree.GetModel()->index(0, 0));
    const QString counts = window.StatusBar()->CountsText();
    // The folder deleted in the second session and the Deep Scan's finds are back.
    KFileTree* found = GetRecoveryContext().GetFoundTree();
    u64 bytes = 0;
    int files = 0;
    found->CountFiles(&bytes, &files);
    QVERIFY2(files > 26, qPrintable(counts));
    const fs::path result = fs::path(CRecoveryContext::GetResumeFolder()) / "LastProgress-1.RRS";
    QVERIFY(fs::exists(result));

    // Start again, answer Yes to leave the result, and load it back.
    StartWith(bar, &ChooseNewestResult);
    QVERIFY(window.Browser()->isVisible());
    QCOMPARE(window.StatusBar()->CountsText(), counts);
    QCOMPARE(GetRecoveryContext().GetSelectedDevice(), 1);
  }

  // A scan that could read nothing of the disc (it became wholly unreadable) keeps the
  // result saved before instead of writing an empty one over it; Quick and Full Scan.
  void aScanThatReadNothingKeepsTheLastResult() {
    uitest::MessageRecorder boxes(mb::kIdYes);
    testsupport::ScratchDir work;
    const fs::path image = work.path() / "disc.iso";
    fs::copy_file(uitest::GetSampleDisc().iso, image);
    uitest::EmulatedDrive drive(1, image.string());
    CRecoveryMainDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CTopBarWnd* bar = window.TopBar();
    StartWith(bar, [](CRecoveryWizardDlg* wizard) { ChooseQuickScan(wizard, 1); });
    const fs::path result = fs::path(CRecoveryContext::GetResumeFolder()) / "LastProgress-1.RRS";
    const std::vector<uint8_t> saved = testsupport::ReadWholeFile(result);
    QVERIFY(!saved.empty());

    testsupport::WriteWholeFile(image.string() + ".map",
                                testsupport::DdrescueMapText(fs::file_size(image), {{0, fs::file_size(image) / 2048}}));
    StartWith(bar, [](CRecoveryWizardDlg* wizard) { ChooseFullScanWithDeepScan(wizard, 1); });
    QVERIFY(window.StatusBar()->CountsText().startsWith(QStringLiteral("Found files:0 (")));
    QVERIFY(testsupport::ReadWholeFile(result) == saved);

    StartWith(bar, [](CRecoveryWizardDlg* wizard) { ChooseQuickScan(wizard, 1); });
    QVERIFY(testsupport::ReadWholeFile(result) == saved);
  }

  void saveACheckedFolderAgainAndStopped() {
    uitest::MessageRecorder boxes(mb::kIdYes);
    testsupport::ScratchDir out;
    CRecoveryMainDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CTopBarWnd* bar = window.TopBar();
    StartWith(bar, &ChooseNewQuickScan);
    QVERIFY(window.Browser()->isVisible());

    // Check the Joliet reader's "Pictures" folder in the tree.
    CFileTreeCtrl& tree = window.Browser()->GetTreeCtrl();
    const QModelIndex pictures = uitest::FindTreeRow(tree, QStringLiteral("Pictures"));
    QVERIFY(pictures.isValid());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.StateIconRect(pictures).center());
    QCOMPARE(tree.GetStateImage(pictures), int(kCheckChecked) + 1);

    const fs::path source = uitest::GetSampleDisc().source;
    std::map<fs::path, std::vector<uint8_t>> expected;
    for (const auto& [name, bytes] : FilesBelow(source / "Pictures")) expected[fs::path("Pictures") / name] = bytes;
    QCOMPARE(expected.size(), size_t{4});

    SaveInto(bar, out.path());
    QVERIFY(boxes.Saw(UiString(kIdsSaved).replace(QStringLiteral("%s"), QString::fromStdString(out.path().string()))));
    const auto first = FilesBelow(out.path());
    std::map<fs::path, std::vector<uint8_t>> onDisc;
    for (const auto& [name, bytes] : first) onDisc[PathOnDisc(name)] = bytes;
    QVERIFY(onDisc == expected);

    // The same folder again: the saved tree's top folder takes the first numbered name,
    // and the first save stays as it was.
    SaveInto(bar, out.path());
    const auto both = FilesBelow(out.path());
    QCOMPARE(both.size(), 2 * first.size());
    const fs::path top = *first.begin()->first.begin();
    const fs::path numbered = fs::path(MakeNumberedFolderName((out.path() / top).string(), 1)).filename();
    for (const auto& [name, bytes] : first) {
      QVERIFY2(both.count(name) && both.at(name) == bytes, name.c_str());
      const fs::path again = numbered / fs::relative(name, top);
      QVERIFY2(both.count(again) && both.at(again) == bytes, again.c_str());
    }

    // A stop after the first file: Cancel, answered Yes. What was written is whole, the
    // rest is not there, not even in part.
    testsupport::ScratchDir stopped;
    auto* stopper = new QTimer;
    QObject::connect(stopper, &QTimer::timeout, [stopper] {
      auto* saving = qobject_cast<CSavingFileDlg*>(QApplication::activeModalWidget());
      if (!saving || saving->GetSavedCount() < 1) return;
      stopper->stop();
      stopper->deleteLater();
      QTest::mouseClick(saving->GetCancelButton(), Qt::LeftButton);
    });
    stopper->start(0);
    boxes.Clear();
    SaveInto(bar, stopped.path());
    QVERIFY(boxes.Saw(UiString(kIdsConfirmCancelSave)));
    QVERIFY(!boxes.Saw(UiString(kIdsSaved).replace(QStringLiteral("%s"), QString::fromStdString(stopped.path().string()))));
    const auto kept = FilesBelow(stopped.path());
    QVERIFY(!kept.empty());
    QVERIFY(kept.size() < expected.size());
    for (const auto& [name, bytes] : kept) {
      QVERIFY2(expected.count(PathOnDisc(name)) && expected.at(PathOnDisc(name)) == bytes, name.c_str());
    }
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDisc;
};

QTEST_MAIN(MainWindowEndToEndTest)
#include "MainWindowEndToEndTest.moc"
