// The file list's model: the list's vector of TreeNode* shown as four columns, every
// cell built when the view asks for it. The model holds no copy of a name or a size,
// only the count of rows the view knows (set by SetItemCount, as an owner-data list
// control's item count).
#pragma once

#include <QAbstractTableModel>
#include <vector>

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

  // The count of rows the view shows; never more than the vector holds.
  void SetItemCount(int count);
  int GetItemCount() const { return m_nItemCount; }
  // Repaints rows first..last (clipped to the count).
  void RowsChanged(int first, int last);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const TreeNode* NodeAt(int row) const;

  const std::vector<TreeNode*>* m_pRows;
  int m_nItemCount = 0;
};
