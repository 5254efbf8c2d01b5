/*
 * Shows the folders of a TreeNode tree with check boxes and icons. FillTree walks the nodes, adds
 * an item to the model for each folder and builds the image list at the same time; the model
 * stores positions in that list, so the two are always rebuilt together. The delegate paints a
 * cell from the model's data, and HitTest divides the cell by the same offsets, so a click lands
 * on what was drawn. Clicks on a check box and the Space key both go through the model's setData,
 * while a new selection is announced with FolderSelected.
 */
#include "ui/Browser/FileTreeCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "ui/App/UiObjects.h"
#include "ui/Browser/FileTreeModel.h"
#include "ui/Browser/SysImageList.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

namespace {

// An item's cell: the check box, two pixels, the 16-pixel icon, three pixels, the text.
constexpr int kStateWidth = 16;
// This puts the icon at 18 and the text at 37 pixels from the cell's left edge; painting and hit
// testing share these values and must change together.
constexpr int kIconLeft = kStateWidth + 2;
constexpr int kTextLeft = kIconLeft + 16 + 3;

// Paints through the tree's own accessors, so it needs the CFileTreeCtrl it was made for; that
// tree is also its parent and frees it.
class CTreeDelegate : public QStyledItemDelegate {
 public:
  explicit CTreeDelegate(CFileTreeCtrl* tree) : QStyledItemDelegate(tree), m_pTree(tree) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int text = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    // The column is sized from this hint: a text 50 pixels wide asks for 37 + 50 + 6 = 93.
    return QSize(kTextLeft + text + 6, CFileTreeCtrl::kRowHeight);
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QRect cell = option.rect;
    const TreeNode* node = m_pTree->GetItemNode(index);
    // Check box.
    const int frame = m_pTree->GetStateImage(index);
    const QPixmap& mark = m_pTree->Art().frames[frame];
    if (!mark.isNull()) painter->drawPixmap(cell.left(), cell.top() + (cell.height() - mark.height()) / 2, mark);
    // Icon and its marks.
    const QRect iconBox(cell.left() + kIconLeft, cell.top() + (cell.height() - 16) / 2, 16, 16);
    const int image = m_pTree->GetItemImage(index);
    const std::vector<QPixmap>& images = m_pTree->GetImages();
    // An image number outside the list, or an icon that failed to load, leaves the icon box blank;
    // the marks and the text are still drawn.
    if (image >= 0 && static_cast<size_t>(image) < images.size() && !images[static_cast<size_t>(image)].isNull())
      painter->drawPixmap(iconBox, images[static_cast<size_t>(image)]);
    if (node) browserart::DrawEntryMarks(painter, node->node, iconBox, m_pTree->Art().badge);
    // Text, in the selection colours when selected, else in a compressed or encrypted
    // folder's colour.
    const QString text = index.data(Qt::DisplayRole).toString();
    const int width = option.fontMetrics.horizontalAdvance(text) + 4;
    // The box starts two pixels before the text and ends two after it: for a 50-pixel text it
    // covers 35 to 89, inside the 93 of sizeHint.
    const QRect textBox(cell.left() + kTextLeft - 2, cell.top() + 1, width, cell.height() - 2);
    const bool selected = option.state & QStyle::State_Selected;
    const bool active = option.state & QStyle::State_Active || m_pTree->hasFocus();
    QColor colour = option.palette.color(QPalette::Text);
    if (selected) {
      painter->fillRect(textBox, active ? option.palette.highlight() : option.palette.brush(QPalette::Inactive, QPalette::Highlight));
      colour = option.palette.color(QPalette::HighlightedText);
    } else {
      // The model's colour is asked for only when the item is not selected, so the highlighted
      // text stays readable on its background.
      const QVariant special = index.data(Qt::ForegroundRole);
      if (special.isValid()) colour = special.value<QColor>();
    }
    painter->save();
    painter->setPen(colour);
    painter->drawText(textBox.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
  }

 private:
  CFileTreeCtrl* m_pTree;
};

// The selection shows on the text only, not across the expand buttons and check boxes.
class CTreeStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_ItemView_ShowDecorationSelected) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

CFileTreeCtrl::CFileTreeCtrl(QWidget* parent) : QTreeView(parent), m_pModel(new CFileTreeModel(this)) {
  setModel(m_pModel);
  setItemDelegate(new CTreeDelegate(this));
  // The proxy gets a style name, not the application's style object, because QProxyStyle takes
  // ownership of a style object passed to it. setStyle takes no ownership, hence the explicit
  // parent.
  auto* look = new CTreeStyle(QApplication::style()->name());
  look->setParent(this);
  setStyle(look);
  setHeaderHidden(true);
  // Wide names scroll sideways instead of being cut.
  header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // A stretched last section would override ResizeToContents and hold the only column to the
  // view's width.
  header()->setStretchLastSection(false);
  setRootIsDecorated(true);
  // Holds because sizeHint returns kRowHeight for every item; rows of differing height would be
  // laid out wrongly with this set.
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setExpandsOnDoubleClick(true);
  setIndentation(19);
  setFrameShape(QFrame::StyledPanel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Must follow setModel, which creates the selection model connected here; another setModel would
  // leave this connection on the old one.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelChanged(); });
}

CFileTreeCtrl::~CFileTreeCtrl() = default;

TreeNode* CFileTreeCtrl::GetItemNode(const QModelIndex& item) const { return m_pModel->NodeOf(item); }

QModelIndex CFileTreeCtrl::GetSelectedItem() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? QModelIndex() : selected.first();
}

int CFileTreeCtrl::GetStateImage(const QModelIndex& item) const {
  const TreeNode* node = GetItemNode(item);
  // 0 stands for no known mark; otherwise the state moves up by one, so that a checked folder
  // gives 3, the value the toggling code tests for.
  if (!node || node->checkState > kCheckChecked) return 0;
  return node->checkState + 1;
}

int CFileTreeCtrl::GetItemImage(const QModelIndex& item) const { return m_pModel->ImageOf(item); }

QRect CFileTreeCtrl::StateIconRect(const QModelIndex& item) const {
  const QRect cell = visualRect(item);
  if (cell.isEmpty()) return {};
  return QRect(cell.left(), cell.top(), kStateWidth, cell.height());
}

QRect CFileTreeCtrl::TextRect(const QModelIndex& item) const {
  const QRect cell = visualRect(item);
  if (cell.isEmpty()) return {};
  const int width = fontMetrics().horizontalAdvance(item.data(Qt::DisplayRole).toString()) + 4;
  return QRect(cell.left() + kTextLeft, cell.top(), width, cell.height());
}

int CFileTreeCtrl::HitTest(const QPoint& point, QModelIndex* item) const {
  const QModelIndex at = indexAt(point);
  if (item) *item = at;
  if (!at.isValid()) return kHitNowhere;
  const QRect cell = visualRect(at);
  // The cell begins after the indentation, so a negative x lies on the expand button or its branch
  // lines. An x of 10 hits the check box, 20 the icon and 40 the label; the gaps around the icon
  // count as icon, and the space right of the text as label.
  const int x = point.x() - cell.left();
  if (x < 0) return kHitOnIndent;
  if (x < kStateWidth) return kHitOnStateIcon;
  if (x < kTextLeft) return kHitOnIcon;
  return kHitOnLabel;
}

void CFileTreeCtrl::ClearTypeBitmaps() { m_TypeBitmaps.clear(); }

void CFileTreeCtrl::DeleteAllItems() { m_pModel->DeleteAllItems(); }

void CFileTreeCtrl::FillTree(TreeNode* root) {
  if (!root) return;
  m_pModel->BeginFill();
  // Old image positions lose their meaning here, which is why this happens inside the fill, while
  // the items are being replaced.
  m_Images.clear();
  ClearTypeBitmaps();
  // In the order of FixedImage.
  for (int id : {resources::icon::kDrive, resources::icon::kFolder, resources::icon::kDeepScan,
                 resources::icon::kCameraRaw, resources::icon::kReaderRoot, resources::icon::kAudioTracks})
    m_Images.push_back(resources::LoadIcon(id).pixmap(16, 16));
  // The six fixed images must already be in the list, because ChooseImage returns their positions
  // and MakeTypeImage appends after them.
  InsertFolderItems(root, -1);
  m_pFillRegistry.reset();
  m_pModel->EndFill();

  const QModelIndex top = m_pModel->index(0, 0);
  if (!top.isValid()) return;
  // The first top item was given an image like any other folder, so the drive icon is put in
  // afterwards.
  m_pModel->SetImage(m_pModel->ItemOf(top), kImageDrive);
  const QModelIndex child = m_pModel->index(0, 0, top);
  const TreeNode* childNode = GetItemNode(child);
  // The first child is taken in sorted order, as InsertFolderItems has sorted it by now. It is
  // selected only if its contiguous status bit is set; otherwise the root is.
  const QModelIndex chosen =
      childNode && childNode->node && (childNode->node->status & kNodeStatusContiguous) ? child : top;
  expand(chosen);
  // The selection change runs OnSelChanged, so FolderSelected is emitted before FillTree returns.
  selectionModel()->setCurrentIndex(chosen, QItemSelectionModel::ClearAndSelect);
  // The chosen folder is the root or its first child, so the top shows both. Scrolling
  // to the chosen folder instead would hide the root when the view is filled before it
  // has its size (after a Full Scan it is filled while hidden).
  scrollToTop();
}

void CFileTreeCtrl::InsertFolderItems(TreeNode* first, int parentItem) {
  // Depth first with a stack of its own, so that a deep tree costs heap, not call stack;
  // a folder met twice (a damaged tree) is not entered again.
  struct Level {
    // The next sibling to look at; null means that this level is finished.
    TreeNode* next;
    int parentItem;
  };
  std::vector<Level> levels{{first, parentItem}};
  std::unordered_set<const TreeNode*> entered;
  while (!levels.empty()) {
    TreeNode* node = levels.back().next;
    const int parent = levels.back().parentItem;
    if (!node) {
      // Sorting waits until all siblings have been added, and by then the levels below them are
      // finished too.
      m_pModel->SortChildren(parent);
      levels.pop_back();
      continue;
    }
    // The level moves on before the push below, since afterwards back() is the child level and the
    // vector may have moved its elements.
    levels.back().next = node->nextSibling;
    if (!node->node || !(node->node->attributes & kNodeAttrDirectory)) continue;
    const int item = m_pModel->AddItem(parent, node, ChooseImage(node));
    // A folder met again still gets an item of its own, but no children, which ends the walk even
    // when the links form a loop.
    if (entered.insert(node).second) levels.push_back(Level{node->firstChild, item});
  }
}

int CFileTreeCtrl::ChooseImage(const TreeNode* treeNode) {
  const FileNode* node = treeNode->node;
  int image = kImageFolder;
  if (!(node->status & kNodeStatusContiguous)) {
    image = kImageFolder;
  } else if (node->typeIndex == 0xFFFF) {
    image = kImageDeepScan;
  } else {
    // Built at the first folder that needs a type lookup and reused for the rest of the fill;
    // FillTree then drops it.
    if (!m_pFillRegistry) m_pFillRegistry = std::make_unique<KRawScanMgr>();
    RawFileTypeInfo info;
    if (!m_pFillRegistry->GetTypeInfo(node->typeIndex, &info)) {
      image = kImageFolder;
    } else {
      std::string lower = info.extension;
      // The cast matters because std::tolower is undefined for negative char values.
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const bool isJpg = info.extension.size() == 3 && lower == "jpg";
      if (std::strstr(UiObjects::CameraRawExtensions(), lower.c_str())) {
        image = kImageCamera;
      } else if (isJpg && info.description.find("Camera") != std::string::npos) {
        image = kImageCamera;
      } else {
        image = MakeTypeImage(info.extension.c_str());
      }
    }
  }
  // These attributes are tested last so that they override whatever was chosen above; with both
  // set, the reader root wins.
  if (node->attributes & kNodeAttrReaderRoot) image = kImageReaderRoot;
  else if (node->attributes & kNodeAttrAudioFolder) image = kImageAudio;
  return image;
}

int CFileTreeCtrl::MakeTypeImage(const char* extension) {
  QPixmap bitmap = resources::LoadBitmap(resources::bitmap::kTypeFolderGround);
  // A missing or wrongly sized background is replaced by a white square, so the list still
  // receives a 16 x 16 picture.
  if (bitmap.isNull() || bitmap.size() != QSize(16, 16)) {
    bitmap = QPixmap(16, 16);
    bitmap.fill(Qt::white);
  }
  {
    KSysImageList& icons = UiObjects::SysImageList();
    // The inner block ends the painter before the pixmap is copied into the two lists.
    QPainter painter(&bitmap);
    painter.drawPixmap(0, 0, icons.GetImage(icons.GetExtIconIndex(extension), true));
  }
  m_TypeBitmaps.push_back(bitmap);
  m_Images.push_back(bitmap);
  // The first type image gets position 6, after the fixed ones. Each call appends a new picture,
  // even for an extension seen before.
  return static_cast<int>(m_Images.size()) - 1;
}

void CFileTreeCtrl::UpdateCheckImages(const QModelIndex& item, bool withDescendants) {
  if (!item.isValid()) return;
  m_pModel->MarksChanged(item, withDescendants);
}

void CFileTreeCtrl::UpdateCurrentFolderMarks() { UpdateCheckImages(currentIndex(), false); }

void CFileTreeCtrl::OnSelChanged() {
  const QModelIndex item = GetSelectedItem();
  // A cleared selection is not announced, so listeners get no signal when the tree is emptied.
  if (item.isValid()) emit FolderSelected(GetItemNode(item));
}

bool CFileTreeCtrl::OnLButtonDown(const QPoint& point) {
  QModelIndex item;
  m_nLastHitFlags = HitTest(point, &item);
  if (m_nLastHitFlags != kHitOnStateIcon) return false;
  // Only state 3 is unchecked by a click; every other state, a partly marked folder included,
  // becomes checked.
  m_pModel->setData(item, GetStateImage(item) != 3 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  emit CheckChanged();
  return true;
}

void CFileTreeCtrl::mousePressEvent(QMouseEvent* event) {
  // Set anew on each press, so a press elsewhere or with another button clears it; the move and
  // release handlers rely on it.
  m_bPressTaken = event->button() == Qt::LeftButton && OnLButtonDown(event->position().toPoint());
  // A press on a check box neither selects nor expands.
  if (!m_bPressTaken) QTreeView::mousePressEvent(event);
}

void CFileTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double-click came as a press of its own and toggled a check box
  // once more; only elsewhere does the double-click expand or collapse.
  if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint(), nullptr) == kHitOnStateIcon) return;
  QTreeView::mouseDoubleClickEvent(event);
}

void CFileTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  // The base class never saw this press, so a drag that began on a check box must not reach it and
  // move the selection.
  if (m_bPressTaken && (event->buttons() & Qt::LeftButton)) return;
  QTreeView::mouseMoveEvent(event);
}

void CFileTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (m_bPressTaken && event->button() == Qt::LeftButton) {
    // The matching release is swallowed as well, and the flag is cleared so that later moves and
    // releases go to the base class again.
    m_bPressTaken = false;
    return;
  }
  QTreeView::mouseReleaseEvent(event);
}

void CFileTreeCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) {
    QTreeView::keyPressEvent(event);
    return;
  }
  const QModelIndex item = GetSelectedItem();
  // Space acts on the selected folder with the same rule as a click, but signals only when the
  // model accepted the change.
  if (m_pModel->setData(item, GetStateImage(item) != 3 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole))
    emit CheckChanged();
}
