// The nine-part skin composition, checked pixel by pixel against a declarative rule:
// corners unscaled (right over left, bottom over top where they meet), edges tiled in
// steps of the middle size, the centre stretched. Every corner and edge pixel of the
// test strip has its own colour naming its source position and frame; the centre of
// each frame is one colour, so the rule needs no stretch arithmetic.
#include <QtTest>

#include "ui/Controls/CoolButtonSkin.h"

namespace {

constexpr int kFrameWidth = 28;
constexpr int kFrameHeight = 28;
constexpr int kCornerWidth = 5;
constexpr int kCornerHeight = 7;
constexpr int kMiddleWidth = kFrameWidth - 2 * kCornerWidth;
constexpr int kMiddleHeight = kFrameHeight - 2 * kCornerHeight;

QRgb PieceColour(int frame, int x, int y) { return qRgb(x * 8, y * 8, 40 + frame * 50); }
QRgb CentreColour(int frame) { return qRgb(250, 250, 20 + frame * 50); }

bool InCentre(int x, int y) {
  return x >= kCornerWidth && x < kFrameWidth - kCornerWidth && y >= kCornerHeight &&
         y < kFrameHeight - kCornerHeight;
}

QImage TestStrip() {
  QImage strip(4 * kFrameWidth, kFrameHeight, QImage::Format_ARGB32_Premultiplied);
  for (int frame = 0; frame < 4; ++frame) {
    for (int y = 0; y < kFrameHeight; ++y) {
      for (int x = 0; x < kFrameWidth; ++x) {
        strip.setPixel(frame * kFrameWidth + x, y, InCentre(x, y) ? CentreColour(frame) : PieceColour(frame, x, y));
      }
    }
  }
  return strip;
}

// Where the pixel (x, y) of a width x height button comes from.
QRgb Expected(int frame, int x, int y, int width, int height) {
  const bool right = x >= width - kCornerWidth;
  const bool left = !right && x < kCornerWidth;
  const int rightX = kFrameWidth - kCornerWidth + (x - (width - kCornerWidth));
  const int edgeX = kCornerWidth + (x - kCornerWidth) % kMiddleWidth;
  if (y >= height - kCornerHeight) {
    const int sy = kFrameHeight - kCornerHeight + (y - (height - kCornerHeight));
    return PieceColour(frame, right ? rightX : left ? x : edgeX, sy);
  }
  if (y < kCornerHeight) return PieceColour(frame, right ? rightX : left ? x : edgeX, y);
  const int edgeY = kCornerHeight + (y - kCornerHeight) % kMiddleHeight;
  if (right) return PieceColour(frame, rightX, edgeY);
  if (left) return PieceColour(frame, x, edgeY);
  return CentreColour(frame);
}

}  // namespace

class CoolButtonSkinTest : public QObject {
  Q_OBJECT

 private slots:
  void composesByTheNinePartRule_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("one frame") << kFrameWidth << kFrameHeight;
    QTest::newRow("wider") << 100 << kFrameHeight;
    QTest::newRow("taller") << kFrameWidth << 61;
    QTest::newRow("wider and taller, partial tiles") << 97 << 45;
    QTest::newRow("narrower than two corners") << 8 << kFrameHeight;
    QTest::newRow("lower than two corners") << 40 << 10;
    QTest::newRow("one pixel") << 1 << 1;
  }

  void composesByTheNinePartRule() {
    QFETCH(int, width);
    QFETCH(int, height);
    CCoolButtonSkin skin;
    skin.SetStrip(TestStrip(), kFrameWidth, kFrameHeight, kCornerWidth, kCornerHeight);
    for (int frame = 0; frame < 4; ++frame) {
      const QImage image = ComposeSkinFrame(skin, frame, QSize(width, height));
      QCOMPARE(image.size(), QSize(width, height));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const QRgb got = image.pixel(x, y);
          const QRgb want = Expected(frame, x, y, width, height);
          if (got != want) {
            QFAIL(qPrintable(QString("frame %1 pixel (%2,%3): got %4 want %5")
                                 .arg(frame).arg(x).arg(y).arg(got, 8, 16).arg(want, 8, 16)));
          }
        }
      }
    }
  }

  void aFrameSizedButtonGetsTheFrameUnchanged() {
    CCoolButtonSkin skin;
    const QImage strip = TestStrip();
    skin.SetStrip(strip, kFrameWidth, kFrameHeight, kCornerWidth, kCornerHeight);
    QCOMPARE(ComposeSkinFrame(skin, 2, QSize(kFrameWidth, kFrameHeight)),
             strip.copy(2 * kFrameWidth, 0, kFrameWidth, kFrameHeight));
  }

  void anEmptyOrBrokenSkinDrawsNothing() {
    CCoolButtonSkin empty;
    QVERIFY(ComposeSkinFrame(empty, 0, QSize(50, 20)).isNull());
    CCoolButtonSkin broken;
    broken.SetStrip(TestStrip(), kFrameWidth, kFrameHeight, 14, kCornerHeight);  // no middle
    QVERIFY(ComposeSkinFrame(broken, 0, QSize(50, 20)).isNull());
    CCoolButtonSkin skin;
    skin.SetStrip(TestStrip(), kFrameWidth, kFrameHeight, kCornerWidth, kCornerHeight);
    QVERIFY(ComposeSkinFrame(skin, 4, QSize(50, 20)).isNull());  // past the strip
    QVERIFY(ComposeSkinFrame(skin, -1, QSize(50, 20)).isNull());
  }
};

QTEST_MAIN(CoolButtonSkinTest)
#include "CoolButtonSkinTest.moc"
