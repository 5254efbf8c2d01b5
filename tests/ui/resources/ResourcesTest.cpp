// The program's artwork and sounds: every catalogued id renders at its size, strips
// are cut into frames that differ by state, skins tile without seams and keep their
// labels readable, and the button sounds are short, quiet 16-bit PCM.
#include "ui/resources/Resources.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QSoundEffect>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "ui/resources/ArtCatalog.h"
#include "ui/resources/ArtIds.h"

namespace {

using resources::ArtEntry;
using resources::ArtKind;
namespace bitmap = resources::bitmap;
namespace icon = resources::icon;
namespace sound = resources::sound;

int VisiblePixels(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < argb.height(); ++y) {
    for (int x = 0; x < argb.width(); ++x) {
      count += qAlpha(argb.pixel(x, y)) > 0 ? 1 : 0;
    }
  }
  return count;
}

int ChannelDistance(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                   std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

// WCAG relative luminance and contrast ratio of two opaque colours.
double Luminance(QRgb c) {
  auto channel = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Frames that are meant to be empty: frame 0 of the check states ("no check box").
bool BlankByDesign(int id, int frame) { return id == bitmap::kCheckStates && frame == 0; }

TEST(Resources, EveryBitmapRendersAtItsSizeWithVisibleFrames) {
  for (const ArtEntry& entry : resources::ArtCatalog()) {
    if (entry.kind != ArtKind::Bitmap) {
      continue;
    }
    SCOPED_TRACE(entry.id);
    ASSERT_GE(entry.frames, 1);
    ASSERT_EQ(entry.width % entry.frames, 0);
    const QSize size(entry.width, entry.height);
    EXPECT_EQ(resources::BitmapSize(entry.id), size);
    const QPixmap strip = resources::LoadBitmap(entry.id);
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.size(), size);
    EXPECT_EQ(strip.devicePixelRatio(), 1.0);
    EXPECT_EQ(resources::FrameCount(entry.id), entry.frames);
    EXPECT_EQ(resources::FrameSize(entry.id), QSize(entry.width / entry.frames, entry.height));
    for (int k = 0; k < entry.frames; ++k) {
      SCOPED_TRACE(k);
      const QPixmap frame = resources::LoadFrame(entry.id, k);
      ASSERT_EQ(frame.size(), resources::FrameSize(entry.id));
      const int visible = VisiblePixels(frame.toImage());
      if (BlankByDesign(entry.id, k)) {
        EXPECT_EQ(visible, 0);
      } else {
        EXPECT_GT(visible, 0);
      }
    }
  }
}

TEST(Resources, FramesOfAStripDifferFromEachOther) {
  for (const ArtEntry& entry : resources::ArtCatalog()) {
    if (entry.kind != ArtKind::Bitmap || entry.frames < 2) {
      continue;
    }
    for (int a = 0; a < entry.frames; ++a) {
      for (int b = a + 1; b < entry.frames; ++b) {
        SCOPED_TRACE(testing::Message() << entry.id << " frames " << a << ", " << b);
        EXPECT_NE(resources::LoadFrame(entry.id, a).toImage(), resources::LoadFrame(entry.id, b).toImage());
      }
    }
  }
}

struct SkinCase {
  int id;
  int cornerWidth;
  int cornerHeight;
};

// The shared skins, which buttons of any size are painted from, with their corners.
// (The top bar's skins are only ever drawn at their frame size.)
constexpr SkinCase kSkins[] = {{bitmap::kDialogButtonSkin, 5, 7}, {bitmap::kSmallButtonSkin, 4, 4}};

TEST(Resources, SkinEdgesTileWithoutSeams) {
  // The nine-part painting repeats the top and bottom edge pieces side by side and the
  // left and right pieces one above the other: a piece's first column must continue its
  // last one (and its first row its last one), or every repeat shows a seam.
  for (const SkinCase& skin : kSkins) {
    const QSize frame = resources::FrameSize(skin.id);
    const int fw = frame.width(), fh = frame.height(), cw = skin.cornerWidth, ch = skin.cornerHeight;
    ASSERT_GT(fw, 2 * cw);
    ASSERT_GT(fh, 2 * ch);
    for (int k = 0; k < resources::FrameCount(skin.id); ++k) {
      SCOPED_TRACE(testing::Message() << "skin " << skin.id << " frame " << k);
      const QImage image = resources::LoadFrame(skin.id, k).toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y : {0, 1, ch - 1, fh - ch, fh - 2, fh - 1}) {
        EXPECT_LE(ChannelDistance(image.pixel(cw, y), image.pixel(fw - cw - 1, y)), 6) << "row " << y;
      }
      for (int x : {0, 1, cw - 1, fw - cw, fw - 2, fw - 1}) {
        EXPECT_LE(ChannelDistance(image.pixel(x, ch), image.pixel(x, fh - ch - 1)), 6) << "column " << x;
      }
    }
  }
}

TEST(Resources, TopBarButtonsBlendIntoTheBarBehindThem) {
  // The top bar's buttons sit at y = 22 on its background tile and are copied without a
  // mask: the left and right columns of a resting or disabled frame must be the tile's.
  const QImage tile = resources::LoadBitmap(bitmap::kTopBarTile).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int id : {bitmap::kStartButton, bitmap::kFilterButton, bitmap::kHelpButton, bitmap::kPreviewButton,
                 bitmap::kSaveButton}) {
    ASSERT_EQ(resources::FrameSize(id), QSize(57, 83));
    for (int k : {0, 3}) {
      SCOPED_TRACE(testing::Message() << "skin " << id << " frame " << k);
      const QImage frame = resources::LoadFrame(id, k).toImage().convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < frame.height(); ++y) {
        EXPECT_LE(ChannelDistance(frame.pixel(0, y), tile.pixel(5, 22 + y)), 3) << "row " << y;
        EXPECT_LE(ChannelDistance(frame.pixel(56, y), tile.pixel(5, 22 + y)), 3) << "row " << y;
      }
    }
  }
}

TEST(Resources, SharedButtonSkinsKeepTheirTextReadable) {
  // Text colours of the two ready-made buttons per state (normal, hover, pressed,
  // disabled); the face under the text is the frame's centre.
  struct Case {
    int id;
    QRgb text[4];
    double minContrast[4];
  };
  const Case cases[] = {
      {bitmap::kDialogButtonSkin,
       {qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(192, 192, 192)}, {4.0, 3.0, 4.5, 1.8}},
      {bitmap::kSmallButtonSkin,
       {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 255, 255), qRgb(128, 128, 128)}, {7.0, 3.0, 4.5, 3.0}},
  };
  for (const Case& c : cases) {
    const QSize frame = resources::FrameSize(c.id);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(testing::Message() << "skin " << c.id << " frame " << k);
      const QImage image = resources::LoadFrame(c.id, k).toImage().convertToFormat(QImage::Format_ARGB32);
      const QRgb face = image.pixel(frame.width() / 2, frame.height() / 2);
      EXPECT_EQ(qAlpha(face), 255);
      EXPECT_GE(Contrast(face, c.text[k]), c.minContrast[k]);
    }
  }
}

TEST(Resources, SkinCornersSitOnTheDialogBackground) {
  // The shared skins are copied without a mask onto dialogs painted RGB(233,238,246);
  // what lies outside their rounded corners must be that colour, not black or clear.
  for (int id : {bitmap::kDialogButtonSkin, bitmap::kSmallButtonSkin}) {
    const QImage image = resources::LoadBitmap(id).toImage().convertToFormat(QImage::Format_ARGB32);
    const QSize frame = resources::FrameSize(id);
    for (int k = 0; k < resources::FrameCount(id); ++k) {
      SCOPED_TRACE(testing::Message() << id << " frame " << k);
      const int left = k * frame.width(), right = left + frame.width() - 1, bottom = frame.height() - 1;
      for (QPoint p : {QPoint(left, 0), QPoint(right, 0), QPoint(left, bottom), QPoint(right, bottom)}) {
        EXPECT_EQ(image.pixel(p), qRgb(233, 238, 246));
      }
    }
  }
}

TEST(Resources, EveryIconRendersAtTheSizesViewsAskFor) {
  for (const ArtEntry& entry : resources::ArtCatalog()) {
    if (entry.kind != ArtKind::Icon) {
      continue;
    }
    SCOPED_TRACE(entry.id);
    const QIcon icon = resources::LoadIcon(entry.id);
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 48}) {
      const QPixmap pixmap = icon.pixmap(QSize(size, size));
      EXPECT_EQ(pixmap.size(), QSize(size, size));
      EXPECT_GT(VisiblePixels(pixmap.toImage()), size * size / 8) << "at " << size;
    }
  }
  // The window icon has a drawing of its own for small sizes.
  const QIcon window = resources::LoadIcon(icon::kProgram);
  EXPECT_NE(window.pixmap(QSize(16, 16)).toImage(),
            window.pixmap(QSize(32, 32)).toImage().scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  // Bitmap 145 (a 48-pixel list image) and icon 145 (the tree's 16-pixel drive) are
  // different pictures behind the same number.
  static_assert(bitmap::kOpticalDrive == icon::kDrive);
  EXPECT_EQ(resources::BitmapSize(bitmap::kOpticalDrive), QSize(48, 48));
  EXPECT_FALSE(resources::LoadIcon(icon::kDrive).isNull());
}

TEST(Resources, ButtonCursorPointsWithAnOpaqueHotSpot) {
  const QCursor cursor = resources::LoadCursor(resources::cursor::kButtonHand);
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(32, 32));
  const QPoint hot = cursor.hotSpot();
  ASSERT_TRUE(image.rect().contains(hot));
  EXPECT_GT(qAlpha(image.pixel(hot)), 0);
}

TEST(Resources, UnknownIdsGiveEmptyResults) {
  // A sound's id is no picture's.
  for (int id : {0, -1, sound::kButtonClick, 9999}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(resources::BitmapSize(id).isEmpty());
    EXPECT_TRUE(resources::LoadBitmap(id).isNull());
    EXPECT_EQ(resources::FrameCount(id), 0);
    EXPECT_TRUE(resources::LoadFrame(id, 0).isNull());
    EXPECT_TRUE(resources::LoadIcon(id).isNull());
    EXPECT_EQ(resources::LoadCursor(id).shape(), Qt::ArrowCursor);
  }
  EXPECT_TRUE(resources::SoundUrl(bitmap::kDialogButtonSkin).isEmpty());
  EXPECT_TRUE(resources::LoadFrame(bitmap::kDialogButtonSkin, 4).isNull());
  EXPECT_TRUE(resources::LoadFrame(bitmap::kDialogButtonSkin, -1).isNull());
}

TEST(Resources, CatalogAndCompiledFilesMatch) {
  // Every catalogued file is compiled in, and every compiled picture is catalogued.
  QSet<QString> listed;
  for (const ArtEntry& entry : resources::ArtCatalog()) {
    for (const char* file : {entry.file, entry.smallFile}) {
      if (file) {
        listed.insert(QString::fromLatin1(file));
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(file))) << file;
      }
    }
  }
  for (const QFileInfo& info : QDir(QStringLiteral(":/art")).entryInfoList(QDir::Files)) {
    EXPECT_TRUE(listed.contains(info.filePath())) << info.filePath().toStdString();
  }
}

// The parts of a WAV file a button sound must have, read with every length bounded by
// the bytes present.
struct WavInfo {
  uint16_t format = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t bits = 0;
  std::vector<int16_t> samples;
};

uint32_t Le32(const QByteArray& b, qsizetype at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
         static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t Le16(const QByteArray& b, qsizetype at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

std::optional<WavInfo> ParseWav(const QByteArray& bytes) {
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") {
    return std::nullopt;
  }
  WavInfo info;
  bool haveFormat = false, haveData = false;
  qsizetype at = 12;
  while (at + 8 <= bytes.size()) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype length = Le32(bytes, at + 4);
    const qsizetype body = at + 8;
    if (length > bytes.size() - body) {
      return std::nullopt;
    }
    if (id == "fmt " && length >= 16) {
      info.format = Le16(bytes, body);
      info.channels = Le16(bytes, body + 2);
      info.rate = Le32(bytes, body + 4);
      info.bits = Le16(bytes, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      for (qsizetype i = 0; i + 1 < length; i += 2) {
        info.samples.push_back(static_cast<int16_t>(Le16(bytes, body + i)));
      }
      haveData = true;
    }
    at = body + length + (length & 1);
  }
  return haveFormat && haveData ? std::optional(info) : std::nullopt;
}

TEST(Resources, ButtonSoundsAreShortQuietPcm) {
  for (int id : {sound::kButtonHover, sound::kButtonClick}) {
    SCOPED_TRACE(id);
    const QUrl url = resources::SoundUrl(id);
    ASSERT_EQ(url.scheme(), QStringLiteral("qrc"));
    QFile file(QLatin1Char(':') + url.path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::optional<WavInfo> wav = ParseWav(file.readAll());
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(wav->format, 1);  // PCM
    EXPECT_EQ(wav->channels, 1);
    EXPECT_EQ(wav->bits, 16);
    ASSERT_GT(wav->rate, 0u);
    ASSERT_FALSE(wav->samples.empty());
    const double milliseconds = 1000.0 * static_cast<double>(wav->samples.size()) / wav->rate;
    EXPECT_LT(milliseconds, 150.0);
    EXPECT_GT(milliseconds, 10.0);
    int peak = 0;
    for (int16_t s : wav->samples) {
      peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 1000);   // audible
    EXPECT_LT(peak, 16384);  // below half of full scale
    // Starts and ends at rest, so playing it never clicks.
    EXPECT_LT(std::abs(static_cast<int>(wav->samples.front())), 200);
    EXPECT_LT(std::abs(static_cast<int>(wav->samples.back())), 200);
  }
}

TEST(Resources, CompiledSoundsAreWhatTheScriptMakes) {
  if (!testsupport::HaveTools({"python3"})) {
    ORVANE_SKIP_WITHOUT_TOOLS("python3 is needed to run scripts/make-sounds");
  }
  testsupport::ScratchDir scratch;
  const std::filesystem::path script = testsupport::FixturePath("../../scripts/make-sounds");
  ASSERT_EQ(testsupport::RunCommand("python3 '" + script.string() + "' '" + scratch.path().string() + "'"), 0);
  for (int id : {sound::kButtonHover, sound::kButtonClick}) {
    SCOPED_TRACE(id);
    QFile compiled(QLatin1Char(':') + resources::SoundUrl(id).path());
    ASSERT_TRUE(compiled.open(QIODevice::ReadOnly));
    const QByteArray bytes = compiled.readAll();
    const std::vector<uint8_t> made = testsupport::ReadWholeFile(scratch / (std::to_string(id) + ".wav"));
    ASSERT_EQ(made.size(), static_cast<size_t>(bytes.size()));
    EXPECT_EQ(std::memcmp(made.data(), bytes.constData(), made.size()), 0);
  }
}

TEST(Resources, ButtonSoundsLoadIntoASoundEffect) {
  for (int id : {sound::kButtonHover, sound::kButtonClick}) {
    SCOPED_TRACE(id);
    QSoundEffect effect;
    effect.setSource(resources::SoundUrl(id));
    EXPECT_TRUE(QTest::qWaitFor([&] { return effect.status() != QSoundEffect::Loading &&
                                             effect.status() != QSoundEffect::Null; }, 5000));
    EXPECT_EQ(effect.status(), QSoundEffect::Ready);
  }
}

}  // namespace
