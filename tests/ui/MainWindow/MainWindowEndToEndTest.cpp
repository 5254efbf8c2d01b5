// The program as a user drives it: Start, the wizard, a Quick Scan of the sample disc,
// the folder tree and the counts, the automatic scan result, a filter, and the checks
// of the Preview command.
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Browser/FileListCtrl.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Filter/AdvancedFilterDlg.h"
#include "ui/MainWindow/RecoveryMainDlg.h"
#include "ui/MainWindow/StatusBarWnd.h"
#include "ui/MainWindow/TopBarWnd.h"
#include "ui/Wizard/RecoveryWizardDlg.h"
#include "Kernel/FileTree/FileTree.h"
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

void ChooseNewQuickScan(CRecoveryWizardDlg* wizard) {
  ClickNext(wizard);  // Welcome: a new scan
  ClickRow(wizard->SelectDevicePage().DeviceList(), 0);
  ClickNext(wizard);  // the sample disc's drive
  ClickNext(wizard);  // Quick Scan
}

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
  const auto size = static_cast<unsigned long long>(fs::file_size(image));
  testsupport::WriteWholeFile(folder / "damaged.iso.map",
                              QString::asprintf("# Mapfile. Created by GNU ddrescue version 1.27\n"
                                                "0x00000000     +               1\n"
                                                "0x00000000  0x00014000  +\n"
                                                "0x00014000  0x0000A000  -\n"
                                                "0x0001E000  0x%08llx  +\n",
                                                size - 0x1E000)
                                  .toStdString());
  return image;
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

    WhenModalOpens<CRecoveryWizardDlg>(&ChooseNewQuickScan);
    QTest::mouseClick(bar->Button(CTopBarWnd::kCommandStart), Qt::LeftButton);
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

    WhenModalOpens<CRecoveryWizardDlg>([](CRecoveryWizardDlg* wizard) { ChooseFullScanWithDeepScan(wizard, 1); });
    QTest::mouseClick(bar->Button(CTopBarWnd::kCommandStart), Qt::LeftButton);
    QVERIFY(window.Browser()->isVisible());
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
    WhenModalOpens<CRecoveryWizardDlg>(&ChooseNewestResult);
    QTest::mouseClick(bar->Button(CTopBarWnd::kCommandStart), Qt::LeftButton);
    QVERIFY(window.Browser()->isVisible());
    QCOMPARE(window.StatusBar()->CountsText(), counts);
    QCOMPARE(GetRecoveryContext().GetSelectedDevice(), 1);
  }

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDisc;
};

QTEST_MAIN(MainWindowEndToEndTest)
#include "MainWindowEndToEndTest.moc"
