// The check-box tree of the Deep Scan setting: the raw file types of the registry
// grouped under fixed categories. Every change of a type's check goes straight into the
// registry's selected flags; building the tree resets them (the named categories'
// types selected, all others not).
//
// Checks follow the program's own rules, not the view's: a category toggles all its
// types (a partly checked one becomes checked), a type toggles itself and recomputes its
// category (all checked, some, none). The view's own check handling is off.
#pragma once

#include <QPixmap>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "Kernel/RawScan/KRawScanMgr.h"

class TypeTreeDelegate;

struct TypeTreeItem {
  int state = 0;       // 0 unchecked, 1 partly checked (categories only), 2 checked
  int typeIndex = -1;  // the type's registry index, -1 for a category
};

class CRawFileTypeTreeCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  struct Category {
    const char* name;
    const char* extensions;
  };
  // The categories in order; the empty name ends the table.
  static const Category kCategories[];

  // Builds itself at once (the control gets its window when it is made).
  explicit CRawFileTypeTreeCtrl(QWidget* parent = nullptr);
  ~CRawFileTypeTreeCtrl() override;

  // Flips item's check and carries it to its types or its category.
  void ToggleItemCheck(QTreeWidgetItem* item);

  // The state of item (0, 1, 2), or -1 for an item not of this tree.
  int GetItemState(const QTreeWidgetItem* item) const;
  // The registry index of a type item; -1 for a category or a foreign item.
  int GetItemType(const QTreeWidgetItem* item) const;
  const std::vector<TypeTreeItem>& Items() const { return m_Items; }
  // The category item named name, or null.
  QTreeWidgetItem* FindCategory(const QString& name) const;
  // Where item's check box is drawn, in viewport coordinates.
  QRect StateIconRect(QTreeWidgetItem* item) const;
  // The frame of the state images for state + 1 (null while the bitmap is missing).
  QPixmap StateImage(int image) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  // Builds the tree and resets the registry's selected flags, in the steps below.
  void BuildTypeTree();
  void SetUpView();
  // One item per category of the table, in its order.
  std::vector<QTreeWidgetItem*> AddCategoryItems();
  // Each registry type under the first category whose list holds its extension.
  void AddTypeItems(const std::vector<QTreeWidgetItem*>& categoryItems);
  // Types by name within their category, expanded; a category without types goes.
  void SortTypesAndDropEmptyCategories(const std::vector<QTreeWidgetItem*>& categoryItems);
  void ShowChecksWithoutViewHandling();
  // The types of the named categories selected and checked, every other type not.
  void SelectNamedCategoriesTypes();
  // Categories show an open folder while expanded, a closed one otherwise.
  void FollowFoldersOpening();
  void ShowState(QTreeWidgetItem* item, int state);
  int ItemIndex(const QTreeWidgetItem* item) const;
  bool HitsStateIcon(const QPoint& pos);

  std::vector<TypeTreeItem> m_Items;
  KRawScanMgr m_Registry;
  std::vector<QPixmap> m_StateImages;
  TypeTreeDelegate* m_pDelegate;
  bool m_bLastHitOnStateIcon = false;
};
