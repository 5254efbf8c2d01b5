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
#include "ui/Wizard/RecoveryWizardPage_SelectDevice.h"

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

void ChooseNewQuickScan(CRecoveryWizardDlg* wizard) {
  ClickNext(wizard);  // Welcome: a new scan
  QTreeWidget* devices = wizard->SelectDevicePage().DeviceList();
  QTest::mouseClick(devices->viewport(), Qt::LeftButton, {}, devices->visualItemRect(devices->topLevelItem(0)).center());
  Settle();
  ClickNext(wizard);  // the sample disc's drive
  ClickNext(wizard);  // Quick Scan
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

 private:
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::unique_ptr<uitest::EmulatedDrive> m_pDisc;
};

QTEST_MAIN(MainWindowEndToEndTest)
#include "MainWindowEndToEndTest.moc"
