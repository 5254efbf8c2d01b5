// The system icons both views draw: folders and one icon per file-name extension, in two
// image lists (16 and 32 pixels) that share their indices, as a shell's system image
// lists do. An extension's icon comes from its MIME type's icon in the desktop's icon
// theme; where the theme has none (no theme at all offscreen or on a bare machine) the
// program draws a generic page, coloured by the kind of file, so that no row is blank.
//
// The lists are process-wide: one KSysImageList, held by UiObjects (made on first use
// after QApplication and freed before it goes).
#pragma once

#include <QPixmap>
#include <string>
#include <unordered_map>
#include <vector>

struct TreeNode;

// Pixmaps of one size, by index.
class KPixmapList {
 public:
  explicit KPixmapList(int size) : m_nSize(size) {}
  int GetSize() const { return m_nSize; }
  int GetCount() const { return static_cast<int>(m_Images.size()); }
  // A null pixmap for an index outside the list.
  const QPixmap& GetImage(int index) const;
  int Add(const QPixmap& image);

 private:
  int m_nSize;
  std::vector<QPixmap> m_Images;
};

// The process-wide file-type icons: a small and a large pixmap list sharing their
// indices, and the cache of extensions already looked up.
class KSysImageList {
 public:
  // Images every list starts with.
  static constexpr int kGenericFile = 0;
  static constexpr int kFolderClosed = 1;
  static constexpr int kFolderOpen = 2;
  // Extensions remembered at most; names come from discs, so their number is bounded
  // here, and extensions beyond it share the generic file icon.
  static constexpr size_t kMaxCachedExtensions = 2048;
  static constexpr size_t kMaxExtensionLength = 32;

  KSysImageList();
  KSysImageList(const KSysImageList&) = delete;
  KSysImageList& operator=(const KSysImageList&) = delete;

  const KPixmapList& GetList(bool small) const { return small ? m_Small : m_Large; }
  // 0 for a null node or a node without flags; a folder's icon when the node's
  // attributes (valid with flag 0x04) carry the directory bit; else the icon of its
  // name's extension.
  int GetFileIconIndex(const TreeNode* node);
  static int GetFolderIconIndex(bool open) { return open ? kFolderOpen : kFolderClosed; }
  // The index of the icon of files ending in .extension (any case).
  int GetExtIconIndex(const char* extension);
  // The small or large image at index.
  const QPixmap& GetImage(int index, bool small = true) const { return GetList(small).GetImage(index); }
  size_t GetCachedExtensionCount() const { return m_ExtensionIndex.size(); }

 private:
  int AddIcon(const QPixmap& small, const QPixmap& large);

  KPixmapList m_Small{16};
  KPixmapList m_Large{32};
  std::unordered_map<std::string, int> m_ExtensionIndex;  // lower-case extension
  std::unordered_map<std::string, int> m_IconNameIndex;   // one image per theme icon
};

// The generic page drawn by the program, size pixels square, with a band in colour.
QPixmap DrawGenericFileIcon(int size, const QColor& band);
// The folder drawn by the program when the theme has none.
QPixmap DrawGenericFolderIcon(int size, bool open);
