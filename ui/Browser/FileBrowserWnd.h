// The file browser panel: the folder tree on the left and the file list on the right,
// with a three-pixel gap between them that the user drags. It hands both views' models
// the shown KFileTree, joins the views (which know nothing of each other) and passes
// their notices on to the main window as signals.
#pragma once

#include <QWidget>

#include "ui/Browser/FileListCtrl.h"
#include "ui/Browser/FileTreeCtrl.h"

class KFileTree;

class CFileBrowserWnd : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kInitialSplitter = 240;
  static constexpr int kSplitterGap = 3;
  static constexpr int kSplitterMargin = 10;

  explicit CFileBrowserWnd(QWidget* parent = nullptr);
  ~CFileBrowserWnd() override;

  CFileTreeCtrl& GetTreeCtrl() { return m_TreeCtrl; }
  CFileListCtrl& GetListCtrl() { return m_ListCtrl; }
  // The tree whose check marks both views change.
  void SetFileTree(KFileTree* tree);
  int GetSplitterPos() const { return m_nSplitterPos; }

 signals:
  // A check mark changed in either view (queued, as a posted message).
  void FileCheckChanged();
  // The right button was pressed in the file list (queued).
  void FileContextMenu();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void Layout();

  CFileTreeCtrl m_TreeCtrl;
  CFileListCtrl m_ListCtrl;
  int m_nSplitterPos = kInitialSplitter;
};
