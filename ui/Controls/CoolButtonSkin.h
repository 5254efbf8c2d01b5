// A button skin: a strip of frames side by side (frame k covers x from k * frame width
// to (k + 1) * frame width), drawn at any size by the nine-part scheme of DrawSkinFrame.
#pragma once

#include <QImage>
#include <QSize>

class QPainter;

class CCoolButtonSkin {
 public:
  CCoolButtonSkin() = default;
  CCoolButtonSkin(int bitmapId, int frameWidth, int frameHeight, int cornerWidth, int cornerHeight);
  virtual ~CCoolButtonSkin() = default;

  // Stores the sizes and loads the bitmap resource; a bitmap that cannot be had leaves
  // the skin empty.
  void Load(int bitmapId, int frameWidth, int frameHeight, int cornerWidth, int cornerHeight);
  // The same with a strip at hand (drawn by the program or a test).
  void SetStrip(const QImage& strip, int frameWidth, int frameHeight, int cornerWidth, int cornerHeight);

  bool IsEmpty() const { return m_Bitmap.isNull(); }
  const QImage& GetBitmap() const { return m_Bitmap; }
  int GetFrameWidth() const { return m_nFrameWidth; }
  int GetFrameHeight() const { return m_nFrameHeight; }
  int GetCornerWidth() const { return m_nCornerWidth; }
  int GetCornerHeight() const { return m_nCornerHeight; }

 private:
  QImage m_Bitmap;
  int m_nFrameWidth = 0;
  int m_nFrameHeight = 0;
  int m_nCornerWidth = 0;
  int m_nCornerHeight = 0;
};

// Frame frameIndex of skin composed at size: the frame unchanged when size is the
// frame's; otherwise the centre stretched over the whole area, the edges tiled in steps
// of the middle width and height, the corners copied unscaled (last, so they win over
// the edges on a button narrower or lower than two corners). A null image when the
// skin is empty or its sizes break frame > 2 * corner.
QImage ComposeSkinFrame(const CCoolButtonSkin& skin, int frameIndex, QSize size);

// Draws ComposeSkinFrame at (0, 0) of painter.
void DrawSkinFrame(QPainter* painter, const CCoolButtonSkin& skin, int frameIndex, QSize size);
