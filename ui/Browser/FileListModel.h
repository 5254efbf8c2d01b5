// The file list's model: the list's vector of TreeNode* shown as four columns, every
// cell built when the view asks for it. The model holds no copy of a name or a size,
// only the count of rows the view knows (set by SetItemCount, as an owner-data list
// control's item count). Check marks are set through setData with Qt::CheckStateRole on
// column 0; they go through the KFileTree, so that its totals and the folders' partial
// marks follow, and ChecksChanged tells whoever shows those folders.
#pragma once

#include <QAbstractTableModel>
#include <vector>

class KFileTree;
struct TreeNode;

class CFileListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kColumnCount = 4;
  // The TreeNode* of a row, as a quintptr.
  static constexpr int kTreeNodeRole = Qt::UserRole + 1;
  // The index into the system image list (UiObjects::SysImageList) of a row's icon.
  static constexpr int kIconIndexRole = Qt::UserRole + 2;

  // rows belongs to the list and outlives the model.
  CFileListModel(const std::vector<TreeNode*>* rows, QObject* parent);

  // The tree whose check marks setData changes; null: marks cannot be changed.
  void SetFileTree(KFileTree* tree) { m_pFileTree = tree; }
  KFileTree* GetFileTree() const { return m_pFileTree; }

  // The count of rows the view shows; never more than the vector holds.
  void SetItemCount(int count);
  int GetItemCount() const { return m_nItemCount; }
  // Repaints rows first..last (clipped to the count).
  void RowsChanged(int first, int last);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Qt::CheckStateRole on column 0: Qt::Checked checks the row's file, anything else
  // unchecks it; false without a tree or a file.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // A row's check mark was set through setData.
  void ChecksChanged();

 private:
  TreeNode* NodeAt(int row) const;

  const std::vector<TreeNode*>* m_pRows;
  int m_nItemCount = 0;
  KFileTree* m_pFileTree = nullptr;
};
