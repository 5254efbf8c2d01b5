// The folder tree of the file browser: the folders of the shown KFileTree with tri-state
// check marks, icons chosen by the kind of folder (drive, reader root, audio tracks,
// Deep Scan root and type folders) and marks for deleted and invented folders.
// Selecting a folder announces it (FolderSelected); a click on a check box or Space sets
// the mark through the model (CFileTreeModel::setData).
#pragma once

#include <QPixmap>
#include <QTreeView>
#include <memory>
#include <vector>

#include "ui/Browser/BrowserArt.h"

class CFileTreeModel;
class KRawScanMgr;
struct TreeNode;

class CFileTreeCtrl : public QTreeView {
  Q_OBJECT

 public:
  // Images of the normal image list, in the order FillTree adds them.
  enum FixedImage { kImageDrive = 0, kImageFolder, kImageDeepScan, kImageCamera, kImageReaderRoot, kImageAudio, kFixedImages };
  // Where a point lies on an item.
  enum HitFlags { kHitNowhere = 0, kHitOnIndent = 1, kHitOnStateIcon = 2, kHitOnIcon = 4, kHitOnLabel = 8 };
  static constexpr int kRowHeight = 18;

  explicit CFileTreeCtrl(QWidget* parent = nullptr);
  ~CFileTreeCtrl() override;

  // Rebuilds every item from root (nothing happens for a null root) and selects the
  // first folder, which FolderSelected announces.
  void FillTree(TreeNode* root);
  // Every item deleted; the list is left as it is.
  void DeleteAllItems();
  // Shows the marks of item and its ancestors (and, with withDescendants, everything
  // below it) as their TreeNodes hold them.
  void UpdateCheckImages(const QModelIndex& item, bool withDescendants);
  // Shows the marks of the current folder and its ancestors anew, after the checks of
  // its files changed.
  void UpdateCurrentFolderMarks();
  void ClearTypeBitmaps();

  TreeNode* GetItemNode(const QModelIndex& item) const;
  QModelIndex GetSelectedItem() const;
  // The state image index an item shows (check state + 1), 0 for an item without a node.
  int GetStateImage(const QModelIndex& item) const;
  int HitTest(const QPoint& point, QModelIndex* item) const;
  int GetLastHitFlags() const { return m_nLastHitFlags; }
  // The item's check box, in viewport coordinates.
  QRect StateIconRect(const QModelIndex& item) const;
  QRect TextRect(const QModelIndex& item) const;
  // Which image of the normal list an item shows, and that list.
  int GetItemImage(const QModelIndex& item) const;
  const std::vector<QPixmap>& GetImages() const { return m_Images; }
  int GetTypeBitmapCount() const { return static_cast<int>(m_TypeBitmaps.size()); }
  CFileTreeModel* GetModel() const { return m_pModel; }
  const browserart::ViewArt& Art() const { return m_Art; }

 signals:
  // A check box was clicked or space pressed on a folder; the panel passes it on.
  void CheckChanged();
  // The selection moved to folder (null for an item without a node).
  void FolderSelected(TreeNode* folder);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnSelChanged();
  void InsertFolderItems(TreeNode* first, int parentItem);
  int ChooseImage(const TreeNode* node);
  int MakeTypeImage(const char* extension);
  // True when the press was on a check box (and was handled here).
  bool OnLButtonDown(const QPoint& point);

  CFileTreeModel* m_pModel;
  int m_nLastHitFlags = kHitNowhere;
  bool m_bPressTaken = false;
  std::vector<QPixmap> m_Images;       // the normal image list
  std::vector<QPixmap> m_TypeBitmaps;  // one per Deep Scan type folder with a system icon
  browserart::ViewArt m_Art;
  // The registry handle held while FillTree meets Deep Scan type folders.
  std::unique_ptr<KRawScanMgr> m_pFillRegistry;
};
