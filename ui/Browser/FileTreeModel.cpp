/*
 * Keeps the folder items in one flat vector and serves them to Qt's views. An item's place in that
 * vector is its identity: it is the internal id of the item's QModelIndex and the number used in
 * parent and child links. A fill runs from BeginFill through AddItem, parents before their
 * children, and SortChildren to EndFill, all inside one model reset. After that, names and marks
 * are read from the nodes on each request, so the TreeNodes must stay alive as long as the items
 * do. A mark set through setData goes to the KFileTree first and is then announced by
 * MarksChanged.
 */
#include "ui/Browser/FileTreeModel.h"

#include <QString>
#include <algorithm>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "ui/Browser/NodeDisplay.h"

CFileTreeModel::CFileTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void CFileTreeModel::BeginFill() {
  beginResetModel();
  m_bFilling = true;
  m_Items.clear();
  m_TopItems.clear();
}

// Emits no row signals, so it belongs between BeginFill and EndFill. A parent number past the end
// puts the item at the top level.
int CFileTreeModel::AddItem(int parentItem, TreeNode* node, int image) {
  if (parentItem >= GetItemCount()) parentItem = -1;
  const int item = GetItemCount();
  std::vector<int>& siblings = ChildrenOf(parentItem);
  m_Items.push_back(FolderItem{node, parentItem, static_cast<int>(siblings.size()), image, {}});
  // Looked up again instead of using siblings: push_back may have moved m_Items, and with it the
  // vector that reference points to.
  ChildrenOf(parentItem).push_back(item);
  return item;
}

// Sorts pairs of name and item number, then writes back the order and each child's row. Item
// numbers stay as they are: children {4, 7} named "b" and "A" become {7, 4}, with row 0 for item 7
// and row 1 for item 4. No layout signal is sent, so call it during a fill.
void CFileTreeModel::SortChildren(int parentItem) {
  if (parentItem >= GetItemCount()) return;
  std::vector<int>& children = ChildrenOf(parentItem);
  std::vector<std::pair<QString, int>> named;
  named.reserve(children.size());
  for (int child : children) {
    const TreeNode* node = m_Items[static_cast<size_t>(child)].node;
    named.emplace_back(QString::fromUtf8(node && node->node && node->node->name ? node->node->name : ""), child);
  }
  // Stable, so names that differ in case alone keep the order in which they were added.
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
    return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
  });
  for (size_t i = 0; i < named.size(); ++i) {
    children[i] = named[i].second;
    m_Items[static_cast<size_t>(named[i].second)].row = static_cast<int>(i);
  }
}

void CFileTreeModel::SetImage(int item, int image) {
  if (item < 0 || item >= GetItemCount()) return;
  m_Items[static_cast<size_t>(item)].image = image;
  // During a fill the closing reset makes the views read everything anew.
  if (!m_bFilling) {
    const QModelIndex at = IndexOfItem(item);
    emit dataChanged(at, at);
  }
}

void CFileTreeModel::EndFill() {
  m_bFilling = false;
  endResetModel();
}

void CFileTreeModel::DeleteAllItems() {
  BeginFill();
  m_Items.shrink_to_fit();
  EndFill();
}

QModelIndex CFileTreeModel::IndexOfItem(int item) const {
  // The parent number -1 ends here as an invalid index, which is how parent() reports a top-level
  // item.
  if (item < 0 || item >= GetItemCount()) return {};
  return createIndex(m_Items[static_cast<size_t>(item)].row, 0, static_cast<quintptr>(item));
}

int CFileTreeModel::ItemOf(const QModelIndex& index) const {
  if (!index.isValid() || index.model() != this) return -1;
  const quintptr item = index.internalId();
  // An id past the end, left over from a longer list, counts as no item.
  return item < m_Items.size() ? static_cast<int>(item) : -1;
}

TreeNode* CFileTreeModel::NodeOf(const QModelIndex& index) const {
  const int item = ItemOf(index);
  return item < 0 ? nullptr : m_Items[static_cast<size_t>(item)].node;
}

int CFileTreeModel::ImageOf(const QModelIndex& index) const {
  const int item = ItemOf(index);
  return item < 0 ? -1 : m_Items[static_cast<size_t>(item)].image;
}

void CFileTreeModel::MarksChanged(const QModelIndex& at, bool descendants) {
  const int start = ItemOf(at);
  if (start < 0) return;
  // The way up is needed because a folder's mark can depend on what lies below it.
  for (int item = start; item >= 0; item = m_Items[static_cast<size_t>(item)].parent) {
    const QModelIndex here = IndexOfItem(item);
    emit dataChanged(here, here, {Qt::CheckStateRole});
  }
  if (!descendants) return;
  // One signal per folder below: the range of its children.
  std::vector<int> pending{start};
  // Walks the subtree with a stack instead of recursion. A folder with three children sends one
  // signal for rows 0 to 2 and then pushes those three.
  while (!pending.empty()) {
    const int item = pending.back();
    pending.pop_back();
    const std::vector<int>& children = m_Items[static_cast<size_t>(item)].children;
    if (children.empty()) continue;
    const QModelIndex parentIndex = IndexOfItem(item);
    emit dataChanged(index(0, 0, parentIndex), index(static_cast<int>(children.size()) - 1, 0, parentIndex),
                     {Qt::CheckStateRole});
    pending.insert(pending.end(), children.begin(), children.end());
  }
}

QModelIndex CFileTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || row < 0) return {};
  const int parentItem = parent.isValid() ? ItemOf(parent) : -1;
  // ItemOf gives -1 for a foreign index, and ChildrenOf would take that for the top level.
  if (parent.isValid() && parentItem < 0) return {};
  const std::vector<int>& children = ChildrenOf(parentItem);
  if (static_cast<size_t>(row) >= children.size()) return {};
  return createIndex(row, 0, static_cast<quintptr>(children[static_cast<size_t>(row)]));
}

QModelIndex CFileTreeModel::parent(const QModelIndex& child) const {
  const int item = ItemOf(child);
  if (item < 0) return {};
  return IndexOfItem(m_Items[static_cast<size_t>(item)].parent);
}

int CFileTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  if (!parent.isValid()) return static_cast<int>(m_TopItems.size());
  const int item = ItemOf(parent);
  return item < 0 ? 0 : static_cast<int>(m_Items[static_cast<size_t>(item)].children.size());
}

int CFileTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CFileTreeModel::data(const QModelIndex& index, int role) const {
  const int item = ItemOf(index);
  if (item < 0) return {};
  const FolderItem& folder = m_Items[static_cast<size_t>(item)];
  const FileNode* node = folder.node ? folder.node->node : nullptr;
  switch (role) {
    case Qt::DisplayRole:
      return node && node->name ? QString::fromUtf8(node->name) : QString();
    case Qt::ForegroundRole:
      return NodeForeground(node);
    case Qt::CheckStateRole:
      // An empty value makes the view draw no check box.
      if (!folder.node) return {};
      return NodeCheckState(folder.node->checkState);
    case kTreeNodeRole:
      return QVariant::fromValue(reinterpret_cast<quintptr>(folder.node));
    case kImageRole:
      return folder.image;
    default:
      return {};
  }
}

bool CFileTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !m_pFileTree) return false;
  TreeNode* node = NodeOf(index);
  if (!node) return false;
  m_pFileTree->SetCheck(node, static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
  MarksChanged(index, true);
  emit ChecksChanged();
  return true;
}

Qt::ItemFlags CFileTreeModel::flags(const QModelIndex& index) const {
  if (ItemOf(index) < 0) return Qt::NoItemFlags;
  // Without Qt::ItemIsUserCheckable the standard delegate does not toggle marks itself; the
  // control does that through setData.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
