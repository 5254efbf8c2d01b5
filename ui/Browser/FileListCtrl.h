// The file list: the found files of the folder selected in the folder tree, with a
// check mark, the file's icon, name, size, type and modification date. It keeps only
// pointers to the shown tree's TreeNode records and builds each cell as it is painted;
// sorting by a heading moves pointers. A click on a check area or Space sets the mark
// through the model (CFileListModel::setData).
#pragma once

#include <QTableView>
#include <vector>

#include "ui/Browser/BrowserArt.h"
#include "ui/Browser/FileListSort.h"

class CFileListModel;
class CListHeader;
struct TreeNode;

class CFileListCtrl : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kColumnWidths[4] = {200, 100, 70, 150};
  static constexpr int kCheckAreaSize = 16;

  explicit CFileListCtrl(QWidget* parent = nullptr);
  ~CFileListCtrl() override;

  // Appends a row; the view learns of it at the next UpdateItemCount.
  void AddItem(TreeNode* node) { m_Rows.push_back(node); }
  // The view's count of rows becomes the number of rows held.
  void UpdateItemCount();
  // Drops every row, forgets the sort (no arrow, every direction -1) and scrolls to the top.
  void ResetItems();
  // The rows become folder's files (its children that are not folders; none for null).
  void ShowFolderFiles(TreeNode* folder);
  // rows[row], or null outside the rows.
  TreeNode* GetItemNode(int row) const;
  int GetItemCount() const;
  // The first selected row, or -1.
  int GetFirstSelectedRow() const;

  // A click on heading column: sorts by it, ascending first, then turning round.
  void OnColumnClick(int column);
  int GetSortDirection(int column) const;
  // The heading that shows an arrow (-1 none) and which arrow (1 up, 0 down).
  int GetArrowColumn() const;
  int GetArrow(int column) const;

  // The 16 x 16 check area of a row, in viewport coordinates.
  QRect CheckArea(int row) const;
  CFileListModel* GetModel() const { return m_pModel; }
  const browserart::ViewArt& Art() const { return m_Art; }

 signals:
  // A check mark changed (or a check area was clicked); the panel passes it on.
  void CheckChanged();
  // The right button was pressed (after the row under it was selected).
  void ContextMenuRequested();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Checks the row unless it is checked, else unchecks it; false without a tree.
  bool ToggleRow(int row);

  std::vector<TreeNode*> m_Rows;
  int m_nSortColumn = -1;
  std::vector<int> m_SortDirections;
  CFileListModel* m_pModel;
  CListHeader* m_pHeader;
  browserart::ViewArt m_Art;
  bool m_bPressTaken = false;  // the last left press toggled a check mark
};
