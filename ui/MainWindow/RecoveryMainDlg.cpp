/*
 * Builds the main window, places and paints its parts, and passes commands from the top bar and F1
 * to their handlers. The browser panel and the quick-help page share one rectangle, with the
 * browser hidden at first. Resizing runs LayoutChildren() again, and a changed tick in the browser
 * runs OnUpdateCounts(), which refreshes the status bar from the shown tree. Enter and Esc do
 * nothing; closing goes through closeEvent(), which asks first.
 */
#include "ui/MainWindow/RecoveryMainDlg.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include "Kernel/FileTree/FileTree.h"
#include "ui/Browser/FileBrowserWnd.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Dialogs/MessageBox.h"
#include "ui/MainWindow/AboutDlg.h"
#include "ui/MainWindow/QuickHelpWnd.h"
#include "ui/MainWindow/StatusBarWnd.h"
#include "ui/MainWindow/TopBarWnd.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

namespace {
}  // namespace

CRecoveryMainDlg::CRecoveryMainDlg(QWidget* parent) : CColorfulDialog(kTemplateId, parent) {
  setWindowTitle(UiString(kIdsAppName));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  setWindowIcon(resources::LoadIcon(resources::icon::kProgram));
  setMinimumSize(kMinimumWidth, kMinimumHeight);

  m_pTopBar = new CTopBarWnd(this);
  m_pBrowser = new CFileBrowserWnd(this);
  m_pBrowser->hide();
  m_pQuickHelp = new CQuickHelpWnd(this);
  m_pStatusBar = new CStatusBarWnd(this);
  m_pQuickHelp->OnInitialUpdate();
  connect(m_pTopBar, &CTopBarWnd::Command, this, &CRecoveryMainDlg::OnCommand);
  connect(m_pBrowser, &CFileBrowserWnd::FileCheckChanged, this, &CRecoveryMainDlg::OnUpdateCounts);
  connect(m_pBrowser, &CFileBrowserWnd::FileContextMenu, this, &CRecoveryMainDlg::OnListContextMenu);

  resize(kMinimumWidth, kMinimumHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  m_pStatusBar->SetCounts(0, 0, 0, 0);
  m_pStatusBar->SetFilterOff(1);
  // A hidden window gets its resize event only when it is shown, so the children are placed once
  // by hand here.
  LayoutChildren();
}

CRecoveryMainDlg::~CRecoveryMainDlg() = default;

// Uses the four child windows without a null check, so they must exist before the first resize
// event arrives.
void CRecoveryMainDlg::LayoutChildren() {
  const QRect client = rect();
  const int l = client.left();
  const int t = client.top();
  // QRect::right() and bottom() give the last pixel inside, so one is added to get the outer edge.
  const int r = client.right() + 1;
  const int b = client.bottom() + 1;
  m_pTopBar->setGeometry(l, t, r - l, CTopBarWnd::kHeight - t);
  // At the smallest size, 780 by 580, this is 749 wide and 428 high, which leaves 16 pixels free
  // on the left and 15 on the right.
  const QRect middle(l + 16, CTopBarWnd::kHeight, r - l - 31, b - 152);
  m_pQuickHelp->setGeometry(middle);
  m_pBrowser->setGeometry(middle);
  m_pStatusBar->setGeometry(l, b - CStatusBarWnd::kHeight, r - l, CStatusBarWnd::kHeight);
}

void CRecoveryMainDlg::resizeEvent(QResizeEvent* event) {
  CColorfulDialog::resizeEvent(event);
  LayoutChildren();
}

void CRecoveryMainDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const QPixmap left = resources::LoadBitmap(resources::bitmap::kMainLeftEdge);
  const QPixmap right = resources::LoadBitmap(resources::bitmap::kMainRightEdge);
  // The plain background is enough without the edge art. A null pixmap also has height 0, which
  // would divide by zero below.
  if (left.isNull() || right.isNull()) return;
  const int rowHeight = left.height();
  // Rounds up so that a partly visible last row is drawn too: tiles 100 high in a window 580 high
  // take 6 rows.
  const int rows = (height() + rowHeight - 1) / rowHeight;
  for (int row = 0; row < rows; ++row) {
    painter.drawPixmap(0, row * rowHeight, left);
    painter.drawPixmap(width() - right.width(), row * rowHeight, right);
  }
}

void CRecoveryMainDlg::closeEvent(QCloseEvent* event) {
  if (ShowMessage(kIdsConfirmExit, -1, mb::kYesNo | mb::kIconQuestion) == mb::kIdYes) {
    event->accept();
    // accept() and reject() do nothing in this window, so done() is called directly to end the
    // dialog.
    done(QDialog::Accepted);
  } else {
    event->ignore();
  }
}

void CRecoveryMainDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OnHelpFile();
    return;
  }
  // Enter and Esc are swallowed here; QDialog would close the window on them.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  CColorfulDialog::keyPressEvent(event);
}

void CRecoveryMainDlg::contextMenuEvent(QContextMenuEvent* event) {
  // The window's own menu stands where the system menu's About entry is on Windows.
  const QString about = UiString(kIdsAboutBox);
  // Without a text for the entry there is nothing to offer, so no menu opens.
  if (about.isEmpty()) return;
  QMenu menu(this);
  menu.addAction(about, this, &CRecoveryMainDlg::OnAbout);
  menu.exec(event->globalPos());
}

void CRecoveryMainDlg::OnAbout() {
  CAboutDlg about(this);
  about.exec();
}

void CRecoveryMainDlg::OnCommand(int commandId) {
  switch (commandId) {
    case CTopBarWnd::kCommandStart: OnStart(); break;
    case CTopBarWnd::kCommandSave: OnSave(); break;
    case CTopBarWnd::kCommandFilter: OnFilter(); break;
    case CTopBarWnd::kCommandPreview: OnPreview(); break;
    case CTopBarWnd::kCommandHelp: OnHelpFile(); break;
    default: break;
  }
}

// Start and Help are not listed, so this leaves them usable when there is no result.
void CRecoveryMainDlg::EnableResultCommands(bool enable) {
  for (int command : {CTopBarWnd::kCommandSave, CTopBarWnd::kCommandFilter, CTopBarWnd::kCommandPreview}) {
    m_pTopBar->Button(command)->setEnabled(enable);
  }
}


void CRecoveryMainDlg::OnHelpFile() {
  const QString path = QString::fromStdString(CRecoveryContext::GetProgramFolder()) + QStringLiteral("/help.chm");
  if (!QFileInfo::exists(path)) {
    ShowMessageBox(this, UiString(kIdsHelpMissing).arg(path), QString(), mb::kOk | mb::kIconInformation);
    return;
  }
  QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Both pairs of totals come from the shown tree, so while the filtered tree is shown the status
// bar counts only what is in it. Call this again whenever the shown tree changes, as OnStart() and
// OnFilter() do.
void CRecoveryMainDlg::OnUpdateCounts() {
  KFileTree* shown = GetRecoveryContext().GetShownTree();
  u64 foundBytes = 0;
  int foundCount = 0;
  u64 selectedBytes = 0;
  int selectedCount = 0;
  shown->CountFiles(&foundBytes, &foundCount);
  shown->GetSelectedTotals(&selectedBytes, &selectedCount);
  m_pStatusBar->SetCounts(foundCount, foundBytes, selectedCount, selectedBytes);
}
