/*
 * Serves the cells of a table straight from a borrowed vector of row pointers, so a cell is as
 * fresh as the record behind it when the view asks. The vector and the announced row count change
 * separately: SetItemCount brings the count into line, and NodeAt checks a row against both before
 * data or setData touches a record. A mark set through setData goes to the file tree first, then
 * the row is repainted, then ChecksChanged is emitted.
 */
#include "ui/Browser/FileListModel.h"

#include <algorithm>
#include <climits>
#include <string>

#include "Kernel/Base/Utilities.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileListText.h"
#include "ui/Browser/NodeDisplay.h"
#include "ui/Browser/SysImageList.h"

namespace {

const char* const kHeadings[CFileListModel::kColumnCount] = {"File Name", "Size", "Type", "Modified Date"};
const Qt::Alignment kAlignments[CFileListModel::kColumnCount] = {
    Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter, Qt::AlignHCenter | Qt::AlignVCenter,
    Qt::AlignLeft | Qt::AlignVCenter};

QString CellText(const TreeNode* row, int column) {
  const FileNode* node = row->node;
  switch (column) {
    case 0:
      return (node->flags & kNodeFlagNameValid) && node->name ? QString::fromUtf8(node->name) : QString();
    case 1: {
      if (!(node->flags & kNodeFlagSizeValid)) return {};
      std::string text;
      FormatSize(node->size, &text);
      return QString::fromStdString(text);
    }
    case 2:
      return GetTypeText(row);
    case 3:
      return (node->flags & kNodeFlagTimeValid) ? FormatFileTime(node->timeOrStart) : QString();
    default:
      return {};
  }
}

}  // namespace

CFileListModel::CFileListModel(const std::vector<TreeNode*>* rows, QObject* parent)
    : QAbstractTableModel(parent), m_pRows(rows) {}

// The vector's size is capped at INT_MAX before the cast so that it cannot turn negative; asking
// for 10 with 7 rows held gives 7. The count changes between the two reset calls because the view
// reads rowCount again once the reset ends. The reset also drops the view's selection.
void CFileListModel::SetItemCount(int count) {
  count = std::clamp(count, 0, static_cast<int>(std::min<size_t>(m_pRows->size(), INT_MAX)));
  beginResetModel();
  m_nItemCount = count;
  endResetModel();
}

void CFileListModel::RowsChanged(int first, int last) {
  // With 5 rows, -2..9 becomes 0..4; with none, last becomes -1 and nothing is emitted.
  first = std::max(first, 0);
  last = std::min(last, m_nItemCount - 1);
  if (first > last) return;
  emit dataChanged(index(first, 0), index(last, kColumnCount - 1));
}

TreeNode* CFileListModel::NodeAt(int row) const {
  // The vector may have grown or shrunk since the count was set, so both bounds are checked. A
  // record without its FileNode is reported as null too, which lets callers use row->node
  // unchecked.
  if (row < 0 || row >= m_nItemCount || static_cast<size_t>(row) >= m_pRows->size()) return nullptr;
  TreeNode* node = (*m_pRows)[static_cast<size_t>(row)];
  return node && node->node ? node : nullptr;
}

int CFileListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nItemCount; }

int CFileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant CFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.column() >= kColumnCount) return {};
  const TreeNode* row = NodeAt(index.row());
  if (!row) return {};
  const FileNode* node = row->node;
  switch (role) {
    case Qt::DisplayRole:
      return CellText(row, index.column());
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(kAlignments[index.column()]);
    case Qt::ForegroundRole:
      return NodeForeground(node);
    case Qt::CheckStateRole:
      if (index.column() != 0) return {};
      return NodeCheckState(row->checkState);
    case kTreeNodeRole:
      return QVariant::fromValue(reinterpret_cast<quintptr>(row));
    case kIconIndexRole:
      return index.column() == 0 ? QVariant(UiObjects::SysImageList().GetFileIconIndex(row)) : QVariant();
    default:
      return {};
  }
}

bool CFileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0 || !m_pFileTree) return false;
  TreeNode* row = NodeAt(index.row());
  if (!row) return false;
  // The mark must be stored before RowsChanged, since the repaint reads checkState back through
  // data.
  m_pFileTree->SetCheck(row, static_cast<Qt::CheckState>(value.toInt()) == Qt::Checked);
  RowsChanged(index.row(), index.row());
  emit ChecksChanged();
  return true;
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= kColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kHeadings[section]);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(kAlignments[section]);
  return {};
}

Qt::ItemFlags CFileListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Qt::ItemIsUserCheckable is left out, so Qt's stock delegate does not toggle marks by itself; a
  // toggle has to come from an explicit setData call.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
