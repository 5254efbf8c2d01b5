// The main window before a scan, at its smallest size and maximised, and the advanced
// filter dialog.
#include <QApplication>

#include "screenshots/Screenshots.h"
#include "ui/Filter/AdvancedFilterDlg.h"
#include "ui/MainWindow/RecoveryMainDlg.h"

void ShotsMainWindow(ShotWriter& out) {
  CRecoveryMainDlg window;
  out.Save(&window, QStringLiteral("main-window-start"));
  window.resize(1280, 800);
  out.Save(&window, QStringLiteral("main-window-large"));

  CAdvancedFilterDlg filter;
  filter.m_bShowLost = 1;
  filter.m_bShowNormal = 1;
  out.Save(&filter, QStringLiteral("filter-dialog"));
}
