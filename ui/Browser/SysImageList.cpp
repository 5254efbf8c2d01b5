/*
 * Fills two pixmap lists in step, so that one index finds the same icon in both sizes. The
 * constructor adds the three fixed images; the others are added when an extension is first asked
 * for. A node's lookup leads from its flags and attributes to a folder icon, or from the text
 * after the last dot of its name to GetExtIconIndex. That method uses two caches: one from
 * extension to index, and one from icon name to index, which lets many extensions share an image.
 * Where the theme has no icon, a page is painted instead.
 */
#include "ui/Browser/SysImageList.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QIcon>
#include <QMimeDatabase>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <cctype>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeNode.h"

namespace {

// The band of the generic page, by the first half of the MIME type.
QColor BandColour(const QString& mimeName) {
  if (mimeName.startsWith(QLatin1String("image/"))) return QColor(46, 160, 67);
  if (mimeName.startsWith(QLatin1String("audio/"))) return QColor(138, 79, 200);
  if (mimeName.startsWith(QLatin1String("video/"))) return QColor(224, 123, 25);
  if (mimeName.startsWith(QLatin1String("text/"))) return QColor(52, 110, 200);
  // The type QMimeDatabase reports for an extension it does not know.
  if (mimeName == QLatin1String("application/octet-stream")) return QColor(150, 150, 150);
  return QColor(90, 120, 150);
}

QPixmap ThemePixmap(const QIcon& icon, int size) {
  if (icon.isNull()) return {};
  return icon.pixmap(size, size);
}

}  // namespace

QPixmap DrawGenericFileIcon(int size, const QColor& band) {
  QPixmap image(size, size);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shapes are laid out on a grid of 16 units. At size 32 a unit is 2 pixels, so the page runs
  // from x 5 to 27 and from y 1 to 31. At size 16 the half units let a one-pixel pen cover whole
  // pixels.
  const qreal unit = size / 16.0;
  const qreal left = 2.5 * unit, top = 0.5 * unit, right = 13.5 * unit, bottom = 15.5 * unit;
  const qreal fold = 4 * unit;
  QPainterPath page;
  page.moveTo(left, top);
  page.lineTo(right - fold, top);
  page.lineTo(right, top + fold);
  page.lineTo(right, bottom);
  page.lineTo(left, bottom);
  page.closeSubpath();
  painter.setPen(QPen(QColor(110, 118, 128), unit));
  painter.setBrush(Qt::white);
  painter.drawPath(page);
  QPainterPath corner;
  corner.moveTo(right - fold, top);
  corner.lineTo(right - fold, top + fold);
  corner.lineTo(right, top + fold);
  painter.setBrush(QColor(222, 226, 232));
  painter.drawPath(corner);
  painter.setPen(Qt::NoPen);
  painter.setBrush(band);
  painter.drawRect(QRectF(left + unit, bottom - 5 * unit, right - left - 2 * unit, 3.5 * unit));
  return image;
}

QPixmap DrawGenericFolderIcon(int size, bool open) {
  QPixmap image(size, size);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal unit = size / 16.0;
  painter.setPen(QPen(QColor(176, 128, 30), unit));
  painter.setBrush(QColor(240, 196, 90));
  painter.drawRect(QRectF(1.5 * unit, 2.5 * unit, 5 * unit, 3 * unit));
  // The body starts at 4.5 units and is drawn after the tab, which reaches down to 5.5, so it
  // hides the tab's lower edge.
  painter.drawRect(QRectF(1.5 * unit, 4.5 * unit, 13 * unit, 9 * unit));
  if (open) {
    painter.setBrush(QColor(252, 220, 130));
    QPainterPath flap;
    flap.moveTo(3.5 * unit, 7.5 * unit);
    flap.lineTo(15.5 * unit, 7.5 * unit);
    flap.lineTo(13.5 * unit, 13.5 * unit);
    flap.lineTo(1.5 * unit, 13.5 * unit);
    flap.closeSubpath();
    painter.drawPath(flap);
  }
  return image;
}

const QPixmap& KPixmapList::GetImage(int index) const {
  // Static, because the method returns a reference that must outlive the call. A reference to a
  // listed image holds until the next Add, which may move the vector.
  static const QPixmap kNone;
  if (index < 0 || index >= GetCount()) return kNone;
  return m_Images[static_cast<size_t>(index)];
}

int KPixmapList::Add(const QPixmap& image) {
  m_Images.push_back(image);
  return GetCount() - 1;
}

KSysImageList::KSysImageList() {
  const QColor generic = BandColour(QStringLiteral("application/octet-stream"));
  AddIcon(DrawGenericFileIcon(16, generic), DrawGenericFileIcon(32, generic));
  // Closed before open: after the generic page at 0 this yields kFolderClosed = 1 and kFolderOpen
  // = 2.
  for (bool open : {false, true}) {
    QIcon icon = QIcon::fromTheme(open ? QStringLiteral("folder-open") : QStringLiteral("folder"));
    // The theme is asked first, then the widget style, then Qt's file icon provider. Whichever
    // size is still missing after that is drawn.
    if (icon.isNull() && QApplication::style())
      icon = QApplication::style()->standardIcon(open ? QStyle::SP_DirOpenIcon : QStyle::SP_DirClosedIcon);
    if (icon.isNull()) icon = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    QPixmap small = ThemePixmap(icon, 16), large = ThemePixmap(icon, 32);
    if (small.isNull()) small = DrawGenericFolderIcon(16, open);
    if (large.isNull()) large = DrawGenericFolderIcon(32, open);
    AddIcon(small, large);
  }
}

int KSysImageList::AddIcon(const QPixmap& small, const QPixmap& large) {
  m_Small.Add(small);
  // Both lists have grown by one, so the large list's index is the small list's too.
  return m_Large.Add(large);
}

int KSysImageList::GetExtIconIndex(const char* extension) {
  if (!extension || !*extension) return kGenericFile;
  std::string key;
  for (const char* p = extension; *p; ++p) {
    // An extension of 32 bytes still passes; a 33rd byte ends the lookup before anything is
    // cached.
    if (key.size() == kMaxExtensionLength) return kGenericFile;
    // The cast matters for UTF-8 bytes above 127, since tolower is undefined for negative values.
    key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
  }
  auto found = m_ExtensionIndex.find(key);
  if (found != m_ExtensionIndex.end()) return found->second;
  // Comes after the search, so extensions already remembered keep their icons when the cache is
  // full.
  if (m_ExtensionIndex.size() >= kMaxCachedExtensions) return kGenericFile;

  static const QMimeDatabase database;
  // MatchExtension goes by the name alone, so no file called "abc.jpg" has to exist.
  const QMimeType mime = database.mimeTypeForFile(QStringLiteral("abc.") + QString::fromUtf8(key),
                                                  QMimeDatabase::MatchExtension);
  // Types of one theme icon share one image.
  QString iconName = mime.iconName();
  QIcon icon = QIcon::fromTheme(iconName);
  if (icon.isNull()) {
    iconName = mime.genericIconName();
    icon = QIcon::fromTheme(iconName);
  }
  int index = kGenericFile;
  if (!icon.isNull()) {
    auto named = m_IconNameIndex.find(iconName.toStdString());
    if (named != m_IconNameIndex.end()) {
      index = named->second;
    } else {
      index = AddIcon(ThemePixmap(icon, 16), ThemePixmap(icon, 32));
      m_IconNameIndex.emplace(iconName.toStdString(), index);
    }
  } else {
    // The prefix keeps these keys apart from theme icon names. Types with the same band share a
    // page: image/png and image/jpeg both give "drawn:#2ea043". BandColour has six results, so at
    // most six pages are added this way.
    const std::string drawnKey = "drawn:" + BandColour(mime.name()).name().toStdString();
    auto named = m_IconNameIndex.find(drawnKey);
    if (named != m_IconNameIndex.end()) {
      index = named->second;
    } else {
      const QColor band = BandColour(mime.name());
      index = AddIcon(DrawGenericFileIcon(16, band), DrawGenericFileIcon(32, band));
      m_IconNameIndex.emplace(drawnKey, index);
    }
  }
  m_ExtensionIndex.emplace(std::move(key), index);
  return index;
}

int KSysImageList::GetFileIconIndex(const TreeNode* node) {
  if (!node || !node->node) return 0;
  const FileNode* file = node->node;
  if (file->flags == 0) return 0;
  const unsigned attributes = (file->flags & kNodeFlagAttributesValid) ? (file->attributes | 0x80u) : 0x80u;
  if (attributes & kNodeAttrDirectory) return GetFolderIconIndex(false);
  const char* dot = nullptr;
  if (file->name) {
    for (const char* p = file->name; *p; ++p) {
      // Overwritten at each dot, so the last one counts: "a.tar.gz" gives "gz". For "name." the
      // extension is empty and the generic icon is used.
      if (*p == '.') dot = p;
    }
  }
  return dot ? GetExtIconIndex(dot + 1) : kGenericFile;
}
