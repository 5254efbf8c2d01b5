/*
 * Shows a local help page in a text browser, or a note naming the path when the page is absent;
 * the constructor loads nothing, so the owner must call OnInitialUpdate() itself.
 */
#include "ui/MainWindow/QuickHelpWnd.h"

#include <QFileInfo>
#include <QUrl>

#include "ui/Context/RecoveryContext.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

CQuickHelpWnd::CQuickHelpWnd(QWidget* parent) : QTextBrowser(parent) {
  setOpenExternalLinks(true);
  setFrameShape(QFrame::NoFrame);
}

QString CQuickHelpWnd::PagePath() {
  return QString::fromStdString(CRecoveryContext::GetProgramFolder()) + QStringLiteral("/QuickHelp/index.htm");
}

void CQuickHelpWnd::OnInitialUpdate() {
  const QString page = PagePath();
  if (QFileInfo::exists(page)) {
    setSource(QUrl::fromLocalFile(page));
  } else {
    setPlainText(UiString(kIdsQuickHelpMissing).arg(page));
  }
}
