// The folder tree's model: one item per folder of the shown KFileTree, each carrying its
// TreeNode* and the index of its image. Items are made by FillTree (CFileTreeCtrl) and
// hold no copy of a name or a mark: texts and check states are read from the nodes when
// the view paints. Check marks are set through setData with Qt::CheckStateRole; they go
// through the KFileTree, which carries them to the folder's contents and ancestors, and
// ChecksChanged tells whoever shows the folder's files.
#pragma once

#include <QAbstractItemModel>
#include <vector>

class KFileTree;
struct TreeNode;

class CFileTreeModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  static constexpr int kTreeNodeRole = Qt::UserRole + 1;  // quintptr
  static constexpr int kImageRole = Qt::UserRole + 2;     // index into the control's images

  explicit CFileTreeModel(QObject* parent);

  // The tree whose check marks setData changes; null: marks cannot be changed.
  void SetFileTree(KFileTree* tree) { m_pFileTree = tree; }
  KFileTree* GetFileTree() const { return m_pFileTree; }

  // Filling: Begin empties the model, End shows what was added.
  void BeginFill();
  // A new last child of parentItem (-1: the top level); its item number.
  int AddItem(int parentItem, TreeNode* node, int image);
  // Orders parentItem's children by their names, case-insensitively.
  void SortChildren(int parentItem);
  void SetImage(int item, int image);
  void EndFill();
  // Every item deleted.
  void DeleteAllItems();

  int GetItemCount() const { return static_cast<int>(m_Items.size()); }
  QModelIndex IndexOfItem(int item) const;
  int ItemOf(const QModelIndex& index) const;
  TreeNode* NodeOf(const QModelIndex& index) const;
  int ImageOf(const QModelIndex& index) const;

  // Repaints the marks of index, of its ancestors and, with descendants, of everything below it.
  void MarksChanged(const QModelIndex& at, bool descendants);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Qt::CheckStateRole: Qt::Checked checks the folder and everything in it, anything
  // else unchecks them; false without a tree or a node.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 signals:
  // A folder's check mark was set through setData.
  void ChecksChanged();

 private:
  struct FolderItem {
    TreeNode* node;
    int parent;  // -1 at the top level
    int row;     // place among its parent's children
    int image;
    std::vector<int> children;
  };

  const std::vector<int>& ChildrenOf(int item) const { return item < 0 ? m_TopItems : m_Items[static_cast<size_t>(item)].children; }
  std::vector<int>& ChildrenOf(int item) { return item < 0 ? m_TopItems : m_Items[static_cast<size_t>(item)].children; }

  std::vector<FolderItem> m_Items;
  std::vector<int> m_TopItems;
  bool m_bFilling = false;
  KFileTree* m_pFileTree = nullptr;
};
