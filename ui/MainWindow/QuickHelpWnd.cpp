#include "ui/MainWindow/QuickHelpWnd.h"

#include <QFileInfo>
#include <QUrl>

#include "ui/Context/RecoveryContext.h"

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
    setPlainText(QStringLiteral("The quick-help page %1 cannot be opened.").arg(page));
  }
}
