// The main window before and after a Quick Scan of the sample disc, at its smallest
// size and larger, and the advanced filter dialog.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "screenshots/Screenshots.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Filter/AdvancedFilterDlg.h"
#include "ui/MainWindow/RecoveryMainDlg.h"
#include "ui/MainWindow/TopBarWnd.h"
#include "ui/Wizard/RecoveryWizardDlg.h"
#include "ui/Wizard/RecoveryWizardPage_SelectDevice.h"

namespace {

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Chooses a new Quick Scan of the first drive once the wizard is up.
void ChooseQuickScanWhenTheWizardOpens() {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll] {
    auto* wizard = qobject_cast<CRecoveryWizardDlg*>(QApplication::activeModalWidget());
    if (!wizard) return;
    poll->stop();
    poll->deleteLater();
    QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
    Settle();
    QTreeWidget* devices = wizard->SelectDevicePage().DeviceList();
    QTest::mouseClick(devices->viewport(), Qt::LeftButton, {},
                      devices->visualItemRect(devices->topLevelItem(0)).center());
    Settle();
    QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
    Settle();
    QTest::mouseClick(wizard->NextButton(), Qt::LeftButton);
    Settle();
  });
  poll->start(20);
}

}  // namespace

void ShotsMainWindow(ShotWriter& out) {
  CRecoveryMainDlg window;
  out.Save(&window, QStringLiteral("main-window-start"));

  ChooseQuickScanWhenTheWizardOpens();
  QTest::mouseClick(window.TopBar()->Button(CTopBarWnd::kCommandStart), Qt::LeftButton);
  out.Save(&window, QStringLiteral("main-window-after-quick-scan"));
  window.resize(1280, 800);
  out.Save(&window, QStringLiteral("main-window-large"));

  CAdvancedFilterDlg filter;
  out.Save(&filter, QStringLiteral("filter-dialog"));
}
