#include "ui/resources/Resources.h"

#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QString>
#include <QSvgRenderer>

#include "ui/resources/ArtCatalog.h"

namespace resources {
namespace {

// Renders an SVG into a transparent image of exactly size pixels, whatever the
// file's own view box, so a picture always lands on the pixel grid it was drawn for.
QImage RenderSvg(const char* file, QSize size) {
  QSvgRenderer renderer{QString::fromLatin1(file)};
  if (!renderer.isValid() || size.isEmpty()) {
    return {};
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  renderer.render(&painter, QRectF(0, 0, size.width(), size.height()));
  painter.end();
  return image;
}

// An icon's own small drawing serves the sizes where its full drawing would blur.
constexpr int kSmallDrawingUpTo = 20;

const char* DrawingFor(const ArtEntry& entry, QSize size) {
  const bool small = size.width() <= kSmallDrawingUpTo && size.height() <= kSmallDrawingUpTo;
  return entry.smallFile && small ? entry.smallFile : entry.file;
}

QPixmap RenderCached(const ArtEntry& entry, QSize size) {
  const char* file = DrawingFor(entry, size);
  const QString key = QStringLiteral("orvane-art:%1:%2x%3")
                          .arg(QString::fromLatin1(file))
                          .arg(size.width())
                          .arg(size.height());
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) {
    return pixmap;
  }
  const QImage image = RenderSvg(file, size);
  if (image.isNull()) {
    return {};
  }
  pixmap = QPixmap::fromImage(image);
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

// The sizes an icon is prepared at; views pick the nearest, the window manager the
// largest for the window icon.
constexpr int kIconSizes[] = {16, 20, 24, 32, 48, 64, 128, 256};

}  // namespace

QSize BitmapSize(int id) {
  const ArtEntry* entry = FindArt(ArtKind::Bitmap, id);
  return entry ? QSize(entry->width, entry->height) : QSize();
}

QPixmap LoadBitmap(int id) {
  const ArtEntry* entry = FindArt(ArtKind::Bitmap, id);
  return entry ? RenderCached(*entry, QSize(entry->width, entry->height)) : QPixmap();
}

int FrameCount(int id) {
  const ArtEntry* entry = FindArt(ArtKind::Bitmap, id);
  return entry ? entry->frames : 0;
}

QSize FrameSize(int id) {
  const ArtEntry* entry = FindArt(ArtKind::Bitmap, id);
  return entry ? QSize(entry->width / entry->frames, entry->height) : QSize();
}

QPixmap LoadFrame(int id, int index) {
  const QSize frame = FrameSize(id);
  if (frame.isEmpty() || index < 0 || index >= FrameCount(id)) {
    return {};
  }
  const QPixmap strip = LoadBitmap(id);
  return strip.isNull() ? QPixmap() : strip.copy(index * frame.width(), 0, frame.width(), frame.height());
}

QIcon LoadIcon(int id) {
  const ArtEntry* entry = FindArt(ArtKind::Icon, id);
  if (!entry) {
    return {};
  }
  QIcon icon;
  for (int size : kIconSizes) {
    // Small pictures are not blown up beyond four times the grid they were drawn on.
    if (size > 4 * entry->width && size > 64) {
      break;
    }
    const QPixmap pixmap = RenderCached(*entry, QSize(size, size));
    if (!pixmap.isNull()) {
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

QCursor LoadCursor(int id) {
  const ArtEntry* entry = FindArt(ArtKind::Cursor, id);
  if (!entry) {
    return QCursor(Qt::ArrowCursor);
  }
  const QPixmap pixmap = RenderCached(*entry, QSize(entry->width, entry->height));
  if (pixmap.isNull()) {
    return QCursor(Qt::ArrowCursor);
  }
  return QCursor(pixmap, entry->hotX, entry->hotY);
}

QUrl SoundUrl(int id) {
  const SoundEntry* entry = FindSound(id);
  if (!entry) {
    return {};
  }
  // ":/sounds/135.wav" is played from "qrc:/sounds/135.wav".
  return QUrl(QStringLiteral("qrc") + QString::fromLatin1(entry->file));
}

}  // namespace resources
