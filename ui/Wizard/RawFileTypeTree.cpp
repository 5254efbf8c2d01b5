/*
 * Shows the recoverable file types as a two-level tree of categories and types, and keeps the
 * registry's selection in step with the check boxes. Each item carries in Qt::UserRole an index
 * into m_Items, where its state (0 unchecked, 1 partly, 2 checked) and its type number are held;
 * that state is the master, and the view's check role is a copy for painting. Mouse and Space key
 * both lead to ToggleItemCheck, which updates the state, the registry and the related items
 * together. The view's own check handling is switched off, and TypeTreeDelegate paints the boxes
 * and tells where they are.
 */
#include "ui/Wizard/RawFileTypeTree.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cctype>

#include "ui/App/UiObjects.h"
#include "ui/Browser/SysImageList.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

// The order matters: a type goes to the first category that accepts it. An empty extension list
// accepts every type, so "Other files" has to stay the last named row; a category after it would
// get no types and be dropped. The row with the empty name ends the loops over the table.
const CRawFileTypeTreeCtrl::Category CRawFileTypeTreeCtrl::kCategories[] = {
    {"Audio/Video", "3gp,mp4,m4a,mp3,avi,wav,mpg,asf,wmv,wma,rm,rmvb,m4b,m4a,mp4,ram,aif,mov,mid"},
    {"Acrchive", "zip,rar,cab"},
    {"Document", "odt,ods,odp,odg,odb,docx,xlsx,pptx,doc,xls,ppt,one,pdf,pub,vsd,mpp"},
    {"E-mail", "pst,dbx"},
    {"Graphics/Picture",
     "jpg,gif,png,bmp,psd,dwg,cdr,wmf,psp,pcx,emf,ico,cur,crw,cr2,nef,dng,raf,kdc,dcr,mrw,orf,ptx,pef,arw,srf,x3f,"
     "tif,cam,xcf,rdc,"},
    {"Other files", ""},
    {"", ""},
};

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

QIcon FolderIcon(bool open) { return QIcon(UiObjects::SysImageList().GetImage(KSysImageList::GetFolderIconIndex(open))); }

QIcon ExtensionIcon(const std::string& extension) {
  KSysImageList& icons = UiObjects::SysImageList();
  return QIcon(icons.GetImage(icons.GetExtIconIndex(extension.c_str())));
}

// Any value other than 1 and 2, so also -1 for an unknown item, shows as unchecked.
Qt::CheckState CheckStateOf(int state) {
  return state == 2 ? Qt::Checked : state == 1 ? Qt::PartiallyChecked : Qt::Unchecked;
}

}  // namespace

// Draws the program's state images over the view's check boxes, and tells the tree
// where they are.
class TypeTreeDelegate : public QStyledItemDelegate {
 public:
  // The tree is passed as the QObject parent and so deletes the delegate; setItemDelegate does not
  // take ownership.
  explicit TypeTreeDelegate(CRawFileTypeTreeCtrl* tree) : QStyledItemDelegate(tree), m_pTree(tree) {}

  // Serves both painting and the hit test, so a click counts exactly where the style places the
  // box. The option is copied and filled by initStyleOption first, because only then does it say
  // whether the item has a check box; without one the result is an empty rectangle.
  QRect CheckRect(const QStyleOptionViewItem& base, const QModelIndex& index) const {
    QStyleOptionViewItem option(base);
    initStyleOption(&option, index);
    if (!(option.features & QStyleOptionViewItem::HasCheckIndicator)) return {};
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, widget);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const int state = index.data(Qt::CheckStateRole).toInt();
    // Checked, partly and unchecked ask for images 3, 2 and 1; image 0 is not used here.
    const QPixmap image = m_pTree->StateImage(state == Qt::Checked ? 3 : state == Qt::PartiallyChecked ? 2 : 1);
    // Without an image the box the style has just drawn stays visible, so the state can still be
    // read.
    if (image.isNull()) return;
    const QRect check = CheckRect(option, index);
    if (check.isEmpty()) return;
    const bool selected = option.state & QStyle::State_Selected;
    // Covers the style's box with the row's background; otherwise it would show wherever the image
    // is smaller or transparent.
    painter->fillRect(check, selected ? option.palette.brush(QPalette::Highlight) : option.palette.brush(QPalette::Base));
    QRect target(QPoint(0, 0), image.size());
    target.moveCenter(check.center());
    painter->drawPixmap(target.topLeft(), image);
  }

 private:
  CRawFileTypeTreeCtrl* m_pTree;
};

CRawFileTypeTreeCtrl::CRawFileTypeTreeCtrl(QWidget* parent)
    : QTreeWidget(parent), m_pDelegate(new TypeTreeDelegate(this)) {
  setItemDelegate(m_pDelegate);
  BuildTypeTree();
}

CRawFileTypeTreeCtrl::~CRawFileTypeTreeCtrl() = default;

// The order of the steps is binding. Types need their category items, empty categories can be
// dropped only after the types are placed, and the check roles are reset to unchecked before the
// default selection sets them. The folder signals are connected last, after the categories have
// been expanded.
void CRawFileTypeTreeCtrl::BuildTypeTree() {
  SetUpView();
  const std::vector<QTreeWidgetItem*> categoryItems = AddCategoryItems();
  AddTypeItems(categoryItems);
  SortTypesAndDropEmptyCategories(categoryItems);
  ShowChecksWithoutViewHandling();
  SelectNamedCategoriesTypes();
  // Gives the Space key an item to work on from the start.
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
  FollowFoldersOpening();
}

void CRawFileTypeTreeCtrl::SetUpView() {
  // Buttons, lines at the root, the selection always shown, check boxes, full rows.
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setAllColumnsShowFocus(true);
  setExpandsOnDoubleClick(true);
  setIconSize(QSize(16, 16));
  // Frame n must end up at position n, as StateImage takes the number as a position; clearing
  // first keeps that true if this runs again.
  m_StateImages.clear();
  const int states = resources::FrameCount(resources::bitmap::kCheckStates);
  for (int frame = 0; frame < states; ++frame)
    m_StateImages.push_back(resources::LoadFrame(resources::bitmap::kCheckStates, frame));
}

// Returns the items in the order of kCategories, so that position n in the result belongs to row n
// of the table. AddTypeItems relies on this.
std::vector<QTreeWidgetItem*> CRawFileTypeTreeCtrl::AddCategoryItems() {
  const QIcon closedFolder = FolderIcon(false);
  std::vector<QTreeWidgetItem*> categoryItems;
  for (const Category* category = kCategories; category->name[0]; ++category) {
    m_Items.push_back(TypeTreeItem{0, -1});
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, QString::fromUtf8(category->name));
    item->setIcon(0, closedFolder);
    item->setData(0, Qt::UserRole, static_cast<int>(m_Items.size() - 1));
    categoryItems.push_back(item);
  }
  return categoryItems;
}

// An item's place in m_Items differs from its type number, so both are kept: the six categories
// take entries 0 to 5, and the first type added, say type 0, gets entry 6 with typeIndex 0. A type
// whose information cannot be read gets neither an item nor an entry.
void CRawFileTypeTreeCtrl::AddTypeItems(const std::vector<QTreeWidgetItem*>& categoryItems) {
  const int count = m_Registry.GetTypeCount();
  for (int i = 0; i < count; ++i) {
    RawFileTypeInfo info;
    if (!m_Registry.GetTypeInfo(i, &info)) continue;
    const std::string extension = Upper(info.extension);
    size_t home = 0;
    for (; kCategories[home].name[0]; ++home) {
      const std::string list = Upper(kCategories[home].extensions);
      // Both sides are upper case, so case does not matter. "zip" becomes "ZIP", is not in the
      // Audio/Video list, is found in the next one and stops with home at 1.
      if (list.empty() || list.find(extension) != std::string::npos) break;
    }
    // Every type has a home while the table ends with its catch-all.
    if (!kCategories[home].name[0]) continue;
    m_Items.push_back(TypeTreeItem{0, i});
    auto* item = new QTreeWidgetItem(categoryItems[home]);
    item->setText(0, QString::asprintf("%s(*.%s)", info.description.c_str(), info.extension.c_str()));
    item->setIcon(0, ExtensionIcon(info.extension));
    item->setData(0, Qt::UserRole, static_cast<int>(m_Items.size() - 1));
  }
}

void CRawFileTypeTreeCtrl::SortTypesAndDropEmptyCategories(const std::vector<QTreeWidgetItem*>& categoryItems) {
  for (QTreeWidgetItem* category : categoryItems) {
    if (category->childCount() == 0) {
      // Deleting the item also takes it out of the tree. Its entry in m_Items stays, since
      // removing it would shift the indices stored in the other items; the pointer in
      // categoryItems must not be used afterwards.
      delete category;
      continue;
    }
    QList<QTreeWidgetItem*> children = category->takeChildren();
    // Sorts by the shown text, which begins with the description. Equal texts keep the registry's
    // order, and the index into m_Items moves along with each item.
    std::stable_sort(children.begin(), children.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
      return a->text(0).compare(b->text(0), Qt::CaseInsensitive) < 0;
    });
    category->addChildren(children);
    category->setExpanded(true);
  }
}

// The box is shown because the check role holds a value, not because of the flags. With the flags
// left on, the view would toggle on its own, or derive a category's state from its children, and
// m_Items and the registry would not follow.
void CRawFileTypeTreeCtrl::ShowChecksWithoutViewHandling() {
  // Every item shows a check box; the view itself never changes one.
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    (*it)->setFlags((*it)->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate | Qt::ItemIsEditable));
    (*it)->setData(0, Qt::CheckStateRole, Qt::Unchecked);
  }
}

// Checks each type whose extension occurs in the joined lists of the table. Types that only the
// empty list of "Other files" took in stay unchecked.
void CRawFileTypeTreeCtrl::SelectNamedCategoriesTypes() {
  std::string allExtensions;
  for (const Category* category = kCategories; category->name[0]; ++category) allExtensions += category->extensions;
  allExtensions = Upper(allExtensions);

  // Reverse map from an m_Items index to its item. Entries of dropped categories stay null, which
  // does no harm because the loop below skips categories.
  std::vector<QTreeWidgetItem*> itemOf(m_Items.size(), nullptr);
  for (QTreeWidgetItemIterator it(this); *it; ++it) {
    const int index = ItemIndex(*it);
    if (index >= 0) itemOf[index] = *it;
  }
  for (size_t index = 0; index < m_Items.size(); ++index) {
    const int type = m_Items[index].typeIndex;
    if (type < 0) continue;
    RawFileTypeInfo info;
    m_Registry.GetTypeInfo(type, &info);
    if (allExtensions.find(Upper(info.extension)) != std::string::npos) {
      m_Registry.SetTypeSelected(type, 1);
      // Goes from 0 to 2 and recounts the category each time, so a category with three such types
      // passes through 1, 1 and ends at 2.
      ToggleItemCheck(itemOf[index]);
    } else {
      // Written out so that the registry agrees with the unchecked box whatever it held before.
      m_Registry.SetTypeSelected(type, 0);
    }
  }
}

void CRawFileTypeTreeCtrl::FollowFoldersOpening() {
  connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* item) { item->setIcon(0, FolderIcon(true)); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [](QTreeWidgetItem* item) { item->setIcon(0, FolderIcon(false)); });
  // Categories were expanded before the signals were connected: they show open folders.
  for (int i = 0; i < topLevelItemCount(); ++i) topLevelItem(i)->setIcon(0, FolderIcon(true));
}

// The one way from an item to its entry; -1 stands for no item, an item of another tree or an
// index out of range. The tree is compared because a foreign item could carry a number that is
// valid here.
int CRawFileTypeTreeCtrl::ItemIndex(const QTreeWidgetItem* item) const {
  if (!item || item->treeWidget() != this) return -1;
  bool ok = false;
  const int index = item->data(0, Qt::UserRole).toInt(&ok);
  if (!ok || index < 0 || index >= static_cast<int>(m_Items.size())) return -1;
  return index;
}

int CRawFileTypeTreeCtrl::GetItemState(const QTreeWidgetItem* item) const {
  const int index = ItemIndex(item);
  return index < 0 ? -1 : m_Items[index].state;
}

int CRawFileTypeTreeCtrl::GetItemType(const QTreeWidgetItem* item) const {
  const int index = ItemIndex(item);
  return index < 0 ? -1 : m_Items[index].typeIndex;
}

// Compares the exact name, case included. A category dropped for having no types gives null.
QTreeWidgetItem* CRawFileTypeTreeCtrl::FindCategory(const QString& name) const {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->text(0) == name) return topLevelItem(i);
  }
  return nullptr;
}

QPixmap CRawFileTypeTreeCtrl::StateImage(int image) const {
  return image >= 0 && image < static_cast<int>(m_StateImages.size()) ? m_StateImages[image] : QPixmap();
}

// Changes only what is painted; the caller sets the state in m_Items itself.
void CRawFileTypeTreeCtrl::ShowState(QTreeWidgetItem* item, int state) {
  item->setData(0, Qt::CheckStateRole, CheckStateOf(state));
}

// Callers need not check for null, as ItemIndex turns it into -1. A type is only ever 0 or 2;
// state 1 belongs to categories, some but not all of whose types are checked.
void CRawFileTypeTreeCtrl::ToggleItemCheck(QTreeWidgetItem* item) {
  const int index = ItemIndex(item);
  if (index < 0) return;
  TypeTreeItem& entry = m_Items[index];
  if (entry.typeIndex < 0) {
    // A category: checked becomes unchecked, anything else checked, with all its types.
    entry.state = entry.state == 2 ? 0 : 2;
    ShowState(item, entry.state);
    // Children are set directly and not toggled, so a mixed category ends up uniform: with types
    // at 2, 0, 2 and the category at 1, all become 2.
    for (int i = 0; i < item->childCount(); ++i) {
      QTreeWidgetItem* child = item->child(i);
      const int childIndex = ItemIndex(child);
      if (childIndex < 0) continue;
      m_Items[childIndex].state = entry.state;
      m_Registry.SetTypeSelected(m_Items[childIndex].typeIndex, entry.state > 0 ? 1 : 0);
      ShowState(child, entry.state);
    }
    return;
  }
  entry.state = entry.state == 0 ? 2 : 0;
  m_Registry.SetTypeSelected(entry.typeIndex, entry.state > 0 ? 1 : 0);
  ShowState(item, entry.state);
  QTreeWidgetItem* parent = item->parent();
  const int parentIndex = ItemIndex(parent);
  if (parentIndex < 0) return;
  int checked = 0;
  for (int i = 0; i < parent->childCount(); ++i) {
    if (GetItemState(parent->child(i)) != 0) ++checked;
  }
  // With five types, none checked gives 0, three give 1 and five give 2.
  const int state = checked == 0 ? 0 : checked == parent->childCount() ? 2 : 1;
  m_Items[parentIndex].state = state;
  ShowState(parent, state);
}

// visualRect gives viewport coordinates, the same as those of the mouse events, so the two can be
// compared directly.
QRect CRawFileTypeTreeCtrl::StateIconRect(QTreeWidgetItem* item) const {
  const QModelIndex index = indexFromItem(item);
  if (!index.isValid()) return {};
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualRect(index);
  return m_pDelegate->CheckRect(option, index);
}

bool CRawFileTypeTreeCtrl::HitsStateIcon(const QPoint& pos) {
  QTreeWidgetItem* item = itemAt(pos);
  return item && StateIconRect(item).contains(pos);
}

// The flag is cleared on every press, so a press with another button leaves it false. The base
// class still gets the event, so a click on a box also selects its row.
void CRawFileTypeTreeCtrl::mousePressEvent(QMouseEvent* event) {
  m_bLastHitOnStateIcon = false;
  if (event->button() == Qt::LeftButton) {
    const QPoint pos = event->position().toPoint();
    m_bLastHitOnStateIcon = HitsStateIcon(pos);
    if (m_bLastHitOnStateIcon) ToggleItemCheck(itemAt(pos));
  }
  QTreeWidget::mousePressEvent(event);
}

void CRawFileTypeTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click has already come as a press of its own and
  // toggled the check back; on a check box the view's double-click handling (folding a
  // category) does not run.
  if (event->button() == Qt::LeftButton) {
    m_bLastHitOnStateIcon = HitsStateIcon(event->position().toPoint());
    if (m_bLastHitOnStateIcon) {
      event->accept();
      return;
    }
  }
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CRawFileTypeTreeCtrl::keyPressEvent(QKeyEvent* event) {
  // Space is kept from the base class, here and on release, so the view's own handling of the key
  // does not run as well.
  if (event->key() == Qt::Key_Space) {
    ToggleItemCheck(currentItem());
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CRawFileTypeTreeCtrl::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space) {
    event->accept();
    return;
  }
  QTreeWidget::keyReleaseEvent(event);
}
