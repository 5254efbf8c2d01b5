/*
 * Places the folder tree and the file list side by side and joins their signals. The splitter
 * position is the one piece of layout state: a drag changes it, and both a drag and a resize call
 * Layout to place the views from it. Folder choices and repaints pass directly between the views,
 * while notices for the main window are queued and so go out after the view's event handler has
 * returned.
 */
#include "ui/Browser/FileBrowserWnd.h"

#include <QMouseEvent>
#include <algorithm>

#include "Kernel/FileTree/TreeNode.h"
#include "ui/Browser/FileListModel.h"
#include "ui/Browser/FileTreeModel.h"

CFileBrowserWnd::CFileBrowserWnd(QWidget* parent) : QWidget(parent), m_TreeCtrl(this), m_ListCtrl(this) {
  setCursor(Qt::SizeHorCursor);
  QPalette look = palette();
  look.setColor(QPalette::Window, look.color(QPalette::Button));
  setPalette(look);
  setAutoFillBackground(true);
  // A child without a cursor of its own takes the panel's, here the splitter's.
  m_ListCtrl.setCursor(Qt::ArrowCursor);
  m_TreeCtrl.setCursor(Qt::ArrowCursor);
  // The views know nothing of each other: the panel joins them. A folder chosen in the
  // tree fills the list; a check in one view repaints the marks the other shows.
  connect(&m_TreeCtrl, &CFileTreeCtrl::FolderSelected, &m_ListCtrl, &CFileListCtrl::ShowFolderFiles);
  connect(m_ListCtrl.GetModel(), &CFileListModel::ChecksChanged, &m_TreeCtrl, &CFileTreeCtrl::UpdateCurrentFolderMarks);
  connect(m_TreeCtrl.GetModel(), &CFileTreeModel::ChecksChanged, m_ListCtrl.viewport(), qOverload<>(&QWidget::update));
  connect(&m_TreeCtrl, &CFileTreeCtrl::CheckChanged, this, &CFileBrowserWnd::FileCheckChanged, Qt::QueuedConnection);
  connect(&m_ListCtrl, &CFileListCtrl::CheckChanged, this, &CFileBrowserWnd::FileCheckChanged, Qt::QueuedConnection);
  connect(&m_ListCtrl, &CFileListCtrl::ContextMenuRequested, this, &CFileBrowserWnd::FileContextMenu,
          Qt::QueuedConnection);
  Layout();
}

CFileBrowserWnd::~CFileBrowserWnd() = default;

void CFileBrowserWnd::SetFileTree(KFileTree* tree) {
  m_ListCtrl.GetModel()->SetFileTree(tree);
  m_TreeCtrl.GetModel()->SetFileTree(tree);
}

void CFileBrowserWnd::Layout() {
  const QRect client = rect();
  // At position 240 in a panel 700 wide the tree takes 0 to 239 and the list 457 pixels from 243.
  // A resize leaves the position alone, so a panel too narrow for it gives the list no width until
  // it grows again.
  const int p = m_nSplitterPos;
  m_TreeCtrl.setGeometry(client.left(), client.top(), std::max(0, p - client.left()), client.height());
  const int listLeft = p + kSplitterGap;
  m_ListCtrl.setGeometry(listLeft, client.top(), std::max(0, client.left() + client.width() - listLeft),
                         client.height());
}

void CFileBrowserWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Layout();
}

void CFileBrowserWnd::mousePressEvent(QMouseEvent* event) {
  // Only the gap between the views reaches the panel; the press grabs the mouse until
  // the button is released.
  if (event->button() != Qt::LeftButton) QWidget::mousePressEvent(event);
}

void CFileBrowserWnd::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) {
    QWidget::mouseMoveEvent(event);
    return;
  }
  const int x = qRound(event->position().x());
  // Left of the margin the splitter snaps to 10; past the right margin it stays where it last was.
  if (x < kSplitterMargin) {
    m_nSplitterPos = kSplitterMargin;
  } else if (x <= width() - kSplitterMargin) {
    m_nSplitterPos = x;
  }
  Layout();
}

void CFileBrowserWnd::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
