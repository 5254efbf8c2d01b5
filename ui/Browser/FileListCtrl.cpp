/*
 * Shows the files of one folder as a table with check marks and click-to-sort headings.
 * ShowFolderFiles fills m_Rows, which the model reads through a pointer, so a change to the rows
 * must be followed by a call that tells the model. Painting is split: the header draws its sort
 * arrow, and the delegate draws the check mark, icon and name. The mouse and space-key handlers
 * change marks through ToggleRow, which goes through the model, and then emit CheckChanged for the
 * panel.
 */
#include "ui/Browser/FileListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <algorithm>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileListModel.h"
#include "ui/Browser/SysImageList.h"

// The headings, with the sort arrow at the right of the one sorted by.
class CListHeader : public QHeaderView {
 public:
  explicit CListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    // The index is the arrow value SetArrow takes, which is also the sort direction.
    m_Arrows[0] = browserart::HeadingArrow(false);
    m_Arrows[1] = browserart::HeadingArrow(true);
  }

  // -1 no arrow, 0 downward, 1 upward.
  void SetArrow(int section, int arrow) {
    if (section < 0) return;
    // Grows on demand with -1: setting section 3 first gives four entries, three without an arrow.
    if (static_cast<size_t>(section) >= m_Arrow.size()) m_Arrow.resize(static_cast<size_t>(section) + 1, -1);
    m_Arrow[static_cast<size_t>(section)] = arrow;
    viewport()->update();
  }
  int Arrow(int section) const {
    return section >= 0 && static_cast<size_t>(section) < m_Arrow.size() ? m_Arrow[static_cast<size_t>(section)] : -1;
  }
  void ClearArrows() {
    m_Arrow.assign(m_Arrow.size(), -1);
    viewport()->update();
  }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int section) const override {
    const int arrow = Arrow(section);
    if (arrow < 0 || m_Arrows[arrow].isNull()) {
      QHeaderView::paintSection(painter, rect, section);
      return;
    }
    // The heading as usual, its text kept clear of the arrow at the right.
    QStyleOptionHeader heading;
    initStyleOption(&heading);
    heading.rect = rect;
    heading.section = section;
    heading.text = model()->headerData(section, orientation(), Qt::DisplayRole).toString();
    const QVariant alignment = model()->headerData(section, orientation(), Qt::TextAlignmentRole);
    if (alignment.isValid()) heading.textAlignment = alignment.value<Qt::Alignment>();
    if (isEnabled()) heading.state |= QStyle::State_Enabled;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &heading, painter, this);
    heading.rect = rect.adjusted(0, 0, -(browserart::kArrowSize + 4), 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &heading, painter, this);
    painter->restore();
    const QPixmap& picture = m_Arrows[arrow];
    const int x = rect.right() - browserart::kArrowSize - 4;
    // In a section 100 wide starting at 0, x is 80. At a width of 20 or less the arrow would reach
    // the left edge and is left out.
    if (x > rect.left())
      painter->drawPixmap(x, rect.top() + (rect.height() - picture.height()) / 2, picture);
  }

 private:
  std::vector<int> m_Arrow;
  QPixmap m_Arrows[2];
};

namespace {

// Column 0 holds the check mark, the icon with its marks and the name; every cell keeps
// a compressed or encrypted file's colour when selected too.
class CListDelegate : public QStyledItemDelegate {
 public:
  CListDelegate(CFileListCtrl* list) : QStyledItemDelegate(list), m_pList(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QVariant colour = index.data(Qt::ForegroundRole);
    if (colour.isValid()) cell.palette.setColor(QPalette::HighlightedText, colour.value<QColor>());
    // The check mark and the icon are the list's own, drawn below.
    cell.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration);
    cell.icon = QIcon();
    QStyle* style = cell.widget ? cell.widget->style() : QApplication::style();
    if (index.column() != 0) {
      style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);
      return;
    }
    const QRect row = option.rect;
    const QRect iconBox(row.left() + CFileListCtrl::kCheckAreaSize, row.top() + (row.height() - 16) / 2, 16, 16);
    // Leaves one pixel free after the icon: a box covering 20 to 35 gives a left edge of 37.
    cell.rect.setLeft(iconBox.right() + 2);
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, cell.widget);

    const auto* node = reinterpret_cast<const TreeNode*>(index.data(CFileListModel::kTreeNodeRole).value<quintptr>());
    if (!node) return;
    // State 0 is frame 1, the empty box, and so on up to kCheckChecked; a value beyond that shows
    // frame 0, the blank one, instead of reading past the four frames.
    const int frame = node->checkState <= kCheckChecked ? node->checkState + 1 : 0;
    const QPixmap& mark = m_pList->Art().frames[frame];
    if (!mark.isNull())
      painter->drawPixmap(row.left(), row.top() + (row.height() - mark.height()) / 2, mark);
    const int iconIndex = index.data(CFileListModel::kIconIndexRole).toInt();
    const QPixmap& icon = UiObjects::SysImageList().GetImage(iconIndex, true);
    if (!icon.isNull()) painter->drawPixmap(iconBox, icon);
    browserart::DrawEntryMarks(painter, node->node, iconBox, m_pList->Art().badge);
  }

 private:
  CFileListCtrl* m_pList;
};

}  // namespace

CFileListCtrl::CFileListCtrl(QWidget* parent)
    : QTableView(parent), m_pModel(new CFileListModel(&m_Rows, this)), m_pHeader(new CListHeader(this)) {
  setHorizontalHeader(m_pHeader);
  setModel(m_pModel);
  setItemDelegate(new CListDelegate(this));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setWordWrap(false);
  setTabKeyNavigation(false);
  setFrameShape(QFrame::StyledPanel);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(18);
  // A header made by hand is not clickable by default, and without this sectionClicked would not
  // be emitted.
  m_pHeader->setSectionsClickable(true);
  m_pHeader->setHighlightSections(false);
  m_pHeader->setStretchLastSection(false);
  m_pHeader->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  for (int column = 0; column < CFileListModel::kColumnCount; ++column)
    m_pHeader->resizeSection(column, kColumnWidths[column]);
  // -1 is a column not yet sorted by; its first click gives 1.
  m_SortDirections.assign(CFileListModel::kColumnCount, -1);
  connect(m_pHeader, &QHeaderView::sectionClicked, this, &CFileListCtrl::OnColumnClick);
}

CFileListCtrl::~CFileListCtrl() = default;

// Qt counts rows in int, so a longer list is cut at INT_MAX.
void CFileListCtrl::UpdateItemCount() { m_pModel->SetItemCount(static_cast<int>(std::min<size_t>(m_Rows.size(), INT_MAX))); }

// Takes the rows, sort directions and arrows back to the start and scrolls to the top. The rows
// are pointers into the file tree, so this must happen before the tree's nodes are freed.
void CFileListCtrl::ResetItems() {
  m_Rows.clear();
  m_Rows.shrink_to_fit();
  m_pModel->SetItemCount(0);
  m_nSortColumn = -1;
  m_SortDirections.assign(static_cast<size_t>(m_pHeader->count()), -1);
  m_pHeader->ClearArrows();
  verticalScrollBar()->setValue(0);
  viewport()->update();
}

// Lists the direct children that are files; folders and nodes without a FileNode are left out, and
// a null folder leaves the list empty. Rows stay in tree order until a heading is clicked, and the
// model learns the new count once, after the loop.
void CFileListCtrl::ShowFolderFiles(TreeNode* folder) {
  ResetItems();
  if (folder) {
    for (TreeNode* child = KFileTree::FirstChild(folder); child; child = KFileTree::NextSibling(child)) {
      if (child->node && !(child->node->attributes & kNodeAttrDirectory)) AddItem(child);
    }
  }
  UpdateItemCount();
}

TreeNode* CFileListCtrl::GetItemNode(int row) const {
  if (row < 0 || static_cast<size_t>(row) >= m_Rows.size()) return nullptr;
  return m_Rows[static_cast<size_t>(row)];
}

int CFileListCtrl::GetItemCount() const { return m_pModel->GetItemCount(); }

int CFileListCtrl::GetFirstSelectedRow() const {
  int first = -1;
  // Ranges need not come in row order: rows 7 to 9 and then 2 to 3 still give 2.
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (first < 0 || range.top() < first) first = range.top();
  }
  return first;
}

void CFileListCtrl::OnColumnClick(int column) {
  for (int i = 0; i < m_pHeader->count(); ++i) {
    if (i != column) {
      m_pHeader->SetArrow(i, -1);
      continue;
    }
    if (static_cast<size_t>(i) >= m_SortDirections.size()) m_SortDirections.resize(static_cast<size_t>(i) + 1, -1);
    int& direction = m_SortDirections[static_cast<size_t>(i)];
    // -1 and 0 become 1, and 1 becomes 0. Other columns lose their arrow but keep their direction:
    // click column 0, column 1, then 0 again, and column 0 goes from 1 to 0.
    direction = direction == 1 ? 0 : 1;
    m_pHeader->SetArrow(i, direction);
  }
  if (column < 0 || column >= m_pHeader->count()) return;
  m_nSortColumn = column;
  if (!m_Rows.empty()) {
    // Sorts m_Rows in place without going through the model, hence the notice for the whole range.
    SortRows(&m_Rows, ListSortContext{column, m_SortDirections[static_cast<size_t>(column)]});
    m_pModel->RowsChanged(0, m_pModel->GetItemCount() - 1);
    viewport()->update();
  }
  // m_nSortColumn names a column only while the sort runs; the arrow shows the last one clicked.
  m_nSortColumn = -1;
}

int CFileListCtrl::GetSortDirection(int column) const {
  return column >= 0 && static_cast<size_t>(column) < m_SortDirections.size() ? m_SortDirections[static_cast<size_t>(column)]
                                                                             : -1;
}

// OnColumnClick clears the other arrows, so at most one column is found here. A column without an
// arrow may still have a remembered GetSortDirection().
int CFileListCtrl::GetArrowColumn() const {
  for (int i = 0; i < m_pHeader->count(); ++i) {
    if (m_pHeader->Arrow(i) >= 0) return i;
  }
  return -1;
}

int CFileListCtrl::GetArrow(int column) const { return m_pHeader->Arrow(column); }

// In viewport coordinates, like the mouse positions it is tested against, so it moves with
// scrolling both ways.
QRect CFileListCtrl::CheckArea(int row) const {
  return QRect(columnViewportPosition(0), rowViewportPosition(row), kCheckAreaSize, kCheckAreaSize);
}

bool CFileListCtrl::ToggleRow(int row) {
  const QModelIndex cell = m_pModel->index(row, 0);
  // Anything but Checked, a partial mark included, becomes Checked.
  const bool checked = cell.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  return m_pModel->setData(cell, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

void CFileListCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The table handles the press first, so the selection is up to date when the menu is asked
    // for.
    QTableView::mousePressEvent(event);
    emit ContextMenuRequested();
    return;
  }
  m_bPressTaken = false;
  const QPoint point = event->position().toPoint();
  const QModelIndex hit = indexAt(point);
  if (event->button() != Qt::LeftButton || !hit.isValid() || !CheckArea(hit.row()).contains(point)) {
    QTableView::mousePressEvent(event);
    return;
  }
  // The table does not see this press, so the selection stays as it was. The flag also keeps the
  // moves and the release that follow from it; a move could otherwise start selecting rows by
  // dragging.
  m_bPressTaken = true;
  ToggleRow(hit.row());
  emit CheckChanged();
}

void CFileListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click has come as a press of its own and was handled
  // as one: on a check area it toggled the mark a second time, elsewhere it selected.
  if (event->button() == Qt::LeftButton) {
    const QPoint point = event->position().toPoint();
    const QModelIndex hit = indexAt(point);
    if (hit.isValid() && CheckArea(hit.row()).contains(point)) return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

void CFileListCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (m_bPressTaken && (event->buttons() & Qt::LeftButton)) return;
  QTableView::mouseMoveEvent(event);
}

void CFileListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (m_bPressTaken && event->button() == Qt::LeftButton) {
    m_bPressTaken = false;
    return;
  }
  QTableView::mouseReleaseEvent(event);
}

void CFileListCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) {
    QTableView::keyPressEvent(event);
    return;
  }
  QModelIndexList selected = selectionModel()->selectedRows();
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  bool changed = false;
  // Each row flips for itself, so a mixed selection is swapped and not made alike. However many
  // rows change, CheckChanged goes out once.
  for (const QModelIndex& index : selected) {
    if (ToggleRow(index.row())) changed = true;
  }
  if (changed) emit CheckChanged();
}
