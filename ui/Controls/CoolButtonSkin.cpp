/*
 * Keeps a strip of button frames and composes one of them at a requested size. Load fetches the
 * bitmap and hands it to SetStrip, which stores strip and sizes unchecked. The checks sit in
 * ComposeSkinFrame, whose null image makes DrawSkinFrame draw nothing, so an unusable skin shows
 * as a missing background and not as an error.
 */
#include "ui/Controls/CoolButtonSkin.h"

#include <QPainter>

#include "ui/resources/Resources.h"

CCoolButtonSkin::CCoolButtonSkin(int bitmapId, int frameWidth, int frameHeight, int cornerWidth,
                                 int cornerHeight) {
  Load(bitmapId, frameWidth, frameHeight, cornerWidth, cornerHeight);
}

void CCoolButtonSkin::Load(int bitmapId, int frameWidth, int frameHeight, int cornerWidth,
                           int cornerHeight) {
  SetStrip(resources::LoadBitmap(bitmapId).toImage(), frameWidth, frameHeight, cornerWidth, cornerHeight);
}

void CCoolButtonSkin::SetStrip(const QImage& strip, int frameWidth, int frameHeight, int cornerWidth,
                               int cornerHeight) {
  m_nFrameWidth = frameWidth;
  m_nFrameHeight = frameHeight;
  m_nCornerWidth = cornerWidth;
  m_nCornerHeight = cornerHeight;
  // This is also the format of the composed image, so pieces are copied without a change of pixel
  // format. A null strip empties the skin, but the sizes stored above remain readable.
  m_Bitmap = strip.isNull() ? QImage() : strip.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

// Plain copies of source pieces, as a blit does: no blending, no smoothing.
class FrameCopier {
 public:
  FrameCopier(QPainter* painter, const QImage& strip, int frameLeft)
      : m_pPainter(painter), m_Strip(strip), m_nFrameLeft(frameLeft) {}

  void Copy(int sx, int sy, int width, int height, int dx, int dy) {
    m_pPainter->drawImage(QPoint(dx, dy), m_Strip, QRect(m_nFrameLeft + sx, sy, width, height));
  }
  void Stretch(int sx, int sy, int width, int height, const QRect& target) {
    m_pPainter->drawImage(target, m_Strip, QRect(m_nFrameLeft + sx, sy, width, height));
  }

 private:
  QPainter* m_pPainter;
  // A reference, so the strip must outlive the copier.
  const QImage& m_Strip;
  // Added to each source x: for frame 2 of 60-pixel frames it is 120, so sx 5 reads column 125.
  int m_nFrameLeft;
};

}  // namespace

QImage ComposeSkinFrame(const CCoolButtonSkin& skin, int frameIndex, QSize size) {
  const int fw = skin.GetFrameWidth();
  const int fh = skin.GetFrameHeight();
  const int cw = skin.GetCornerWidth();
  const int ch = skin.GetCornerHeight();
  const int mw = fw - 2 * cw;
  const int mh = fh - 2 * ch;
  const int width = size.width();
  const int height = size.height();
  // The middle sizes are also the steps of the tiling loops below, which would never end with a
  // step of 0.
  if (skin.IsEmpty() || mw <= 0 || mh <= 0 || cw < 0 || ch < 0 || width <= 0 || height <= 0) return {};
  const QImage& strip = skin.GetBitmap();
  const int frameLeft = frameIndex * fw;
  // With 60-pixel frames in a strip 240 wide, indexes 0 to 3 pass; index 4 would need 300 columns.
  if (frameIndex < 0 || frameLeft + fw > strip.width() || fh > strip.height()) return {};

  if (width == fw && height == fh) return strip.copy(frameLeft, 0, fw, fh);

  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  // Source mode replaces the target pixel along with its alpha. With blending, the stretched
  // centre would show through the transparent pixels of the corners.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  FrameCopier copy(&painter, strip, frameLeft);

  copy.Stretch(cw, ch, mw, mh, QRect(0, 0, width, height));
  copy.Copy(0, 0, cw, ch, 0, 0);
  copy.Copy(0, fh - ch, cw, ch, 0, height - ch);
  // The last tile may run into the right corner: at width 130, corner 5 and middle 50, tiles start
  // at 5, 55 and 105, and the last covers the corner at 125. The right corners are therefore
  // copied after this loop.
  for (int x = cw; x < width; x += mw) {
    copy.Copy(cw, 0, mw, ch, x, 0);
    copy.Copy(cw, fh - ch, mw, ch, x, height - ch);
  }
  copy.Copy(fw - cw, 0, cw, ch, width - cw, 0);
  copy.Copy(fw - cw, fh - ch, cw, ch, width - cw, height - ch);
  copy.Copy(0, 0, cw, ch, 0, 0);
  copy.Copy(fw - cw, 0, cw, ch, width - cw, 0);
  // The side tiles overrun the bottom corners in the same way, so those are copied once more
  // below. The tiles start under the top corners and leave them intact.
  for (int y = ch; y < height; y += mh) {
    copy.Copy(0, ch, cw, mh, 0, y);
    copy.Copy(fw - cw, ch, cw, mh, width - cw, y);
  }
  copy.Copy(0, fh - ch, cw, ch, 0, height - ch);
  copy.Copy(fw - cw, fh - ch, cw, ch, width - cw, height - ch);
  return out;
}

void DrawSkinFrame(QPainter* painter, const CCoolButtonSkin& skin, int frameIndex, QSize size) {
  const QImage frame = ComposeSkinFrame(skin, frameIndex, size);
  if (!frame.isNull()) painter->drawImage(0, 0, frame);
}
