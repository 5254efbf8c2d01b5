// orvane_artwork OUTDIR: writes every picture of the catalogue as a PNG, plus the skins
// put together the way the windows paint them, into OUTDIR, for looking at the artwork
// by eye (scripts/artwork runs it).
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "ui/resources/ArtCatalog.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

namespace {

namespace bitmap = resources::bitmap;
namespace icon = resources::icon;

// The buttons' nine-part painting: centre stretched, edges repeated in steps of the
// middle size, corners copied unscaled (later copies win).
QImage NinePart(const QPixmap& frame, int cw, int ch, QSize target) {
  // The frame must be wider than 2 * cw and taller than 2 * ch: mw and mh are the steps of the
  // loops below, which would not advance with a step of zero. A 20-pixel frame with cw = 5 has mw
  // = 10.
  const int fw = frame.width(), fh = frame.height(), mw = fw - 2 * cw, mh = fh - 2 * ch;
  const int W = target.width(), H = target.height();
  QImage out(target, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so it is cleared before anything is blended onto it.
  out.fill(Qt::transparent);
  QPainter p(&out);
  // The centre is stretched over the whole target, not just its inside, so it has to come first:
  // the edges and corners then cover its rim.
  p.drawPixmap(QRect(0, 0, W, H), frame, QRect(cw, ch, mw, mh));
  // The last repeat may run past the right-hand corner. With cw = 5, mw = 10 and W = 28 the pieces
  // start at 5, 15 and 25; the painter clips the last one at the image border, and the corner
  // drawn later covers columns 23 to 27.
  for (int x = cw; x < W; x += mw) {
    p.drawPixmap(x, 0, frame, cw, 0, mw, ch);
    p.drawPixmap(x, H - ch, frame, cw, fh - ch, mw, ch);
  }
  for (int y = ch; y < H; y += mh) {
    p.drawPixmap(0, y, frame, 0, ch, cw, mh);
    p.drawPixmap(W - cw, y, frame, fw - cw, ch, cw, mh);
  }
  // Corners go last because the edge strips above overrun into their places.
  p.drawPixmap(0, 0, frame, 0, 0, cw, ch);
  p.drawPixmap(W - cw, 0, frame, fw - cw, 0, cw, ch);
  p.drawPixmap(0, H - ch, frame, 0, fh - ch, cw, ch);
  p.drawPixmap(W - cw, H - ch, frame, fw - cw, fh - ch, cw, ch);
  return out;
}

QImage Scaled(const QImage& image, int factor) {
  // Fast transformation takes the nearest pixel, so each source pixel becomes a sharp
  // factor-by-factor square instead of being blurred.
  return image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Paints one row per size and one column per state. text[k] is the label colour for frame k, so
// both must follow the same state order.
void SaveButtons(const QDir& dir, int id, int cw, int ch, const QColor (&text)[4], const QList<QSize>& sizes,
                 const QString& label) {
  int height = 0;
  int width = 0;
  for (QSize s : sizes) {
    height += s.height() + 8;
    width = std::max(width, s.width());
  }
  // Columns are as wide as the widest size, with 8 pixels around each cell. Sizes 22x22, 63x26,
  // 75x23 and 90x30 give 4 * 98 + 8 = 400 by 133 + 8 = 141, saved at twice that.
  QImage sheet(QSize(4 * (width + 8) + 8, height + 8), QImage::Format_ARGB32_Premultiplied);
  // The same colour lies outside the skins' rounded corners, so the corners merge into the sheet
  // as they do on a dialog.
  sheet.fill(QColor(233, 238, 246));
  QPainter p(&sheet);
  QFont font(QStringLiteral("DejaVu Sans"), 9);
  // The pixel size replaces the point size given above, which keeps the label's size independent
  // of the screen's resolution.
  font.setPixelSize(12);
  p.setFont(font);
  int y = 8;
  for (QSize s : sizes) {
    for (int k = 0; k < 4; ++k) {
      const QRect place(8 + k * (width + 8), y, s.width(), s.height());
      p.drawImage(place.topLeft(), NinePart(resources::LoadFrame(id, k), cw, ch, s));
      p.setPen(text[k]);
      p.drawText(place, Qt::AlignCenter, label);
    }
    y += s.height() + 8;
  }
  p.end();
  Scaled(sheet, 2).save(dir.filePath(QStringLiteral("buttons-%1.png").arg(id)));
}

void SaveTopBar(const QDir& dir, int width) {
  // Heights of the top bar (120), status bar (32) and the body between them (60), 212 in total;
  // the drawing below uses these as fixed offsets.
  QImage bar(QSize(width, 120 + 32 + 60), QImage::Format_ARGB32_Premultiplied);
  bar.fill(QColor(233, 238, 246));
  QPainter p(&bar);
  const QPixmap tile = resources::LoadBitmap(bitmap::kTopBarTile);
  // The tile's width is the loop's step, so the tile must have loaded. The logo and right-hand
  // piece are painted over this background afterwards.
  for (int x = 0; x < width; x += tile.width()) {
    p.drawPixmap(x, 0, tile);
  }
  p.drawPixmap(0, 0, resources::LoadBitmap(bitmap::kTopBarLogo));
  const QPixmap right = resources::LoadBitmap(bitmap::kTopBarRight);
  p.drawPixmap(width - right.width(), 0, right);
  const int skins[] = {bitmap::kStartButton, bitmap::kSaveButton, bitmap::kFilterButton, bitmap::kPreviewButton,
                       bitmap::kHelpButton};
  // Frames run normal, hover, pressed, disabled: k = 0 gets frame 1, k = 4 gets frame 0 and the
  // three between get frame 3. Steps of 67 leave 10 pixels between the 57-pixel skins.
  for (int k = 0; k < 5; ++k) {
    // Start and Help enabled, the others disabled; the second button shows hover.
    const int frame = k == 0 ? 1 : k == 4 ? 0 : 3;
    p.drawPixmap(325 + 67 * k, 22, resources::LoadFrame(skins[k], frame));
  }
  const QPixmap left = resources::LoadBitmap(bitmap::kMainLeftEdge), rightEdge = resources::LoadBitmap(bitmap::kMainRightEdge);
  // The pieces start at 120, 136, 152 and 168. One 16 rows tall would reach row 183, past the
  // body's last row 179, so the status bar has to be painted after this loop.
  for (int y = 120; y < 120 + 60; y += 16) {
    p.drawPixmap(0, y, left);
    p.drawPixmap(width - rightEdge.width(), y, rightEdge);
  }
  // Covers columns 16 to width - 16, leaving 16 columns for the left edge and 15 for the right.
  p.fillRect(QRect(16, 120, width - 31, 60), Qt::white);
  // Must equal 120 + 60, the end of the body above.
  const int top = 180;
  const QPixmap statusTile = resources::LoadBitmap(bitmap::kStatusBarTile);
  for (int x = 0; x < width; x += statusTile.width()) {
    p.drawPixmap(x, top, statusTile);
  }
  p.drawPixmap(0, top, resources::LoadBitmap(bitmap::kStatusBarLeft));
  const QPixmap statusRight = resources::LoadBitmap(bitmap::kStatusBarRight);
  p.drawPixmap(width - statusRight.width(), top, statusRight);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  p.setFont(font);
  p.setPen(QColor(0, 0, 255));
  p.drawText(QRect(25, top, width - 30, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Filter: OFF"));
  p.drawText(QRect(125, top, width - 130, 32), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Found files:3 (1.50KB)    Selected files:0 (0B)"));
  p.end();
  bar.save(dir.filePath(QStringLiteral("main-window-%1.png").arg(width)));
}

// The wizard's page banner and a few folder-tree and list rows, composed the way the
// windows draw them.
void SaveWizardAndRows(const QDir& dir) {
  // Banner, eight rows of 20 and 40 spare. The rows start at y = 70, so the last one starts at 210
  // and still fits in the 260; adding rows means raising the 8.
  QImage page(QSize(520, 60 + 8 * 20 + 40), QImage::Format_ARGB32_Premultiplied);
  page.fill(Qt::white);
  QPainter p(&page);
  p.fillRect(QRect(0, 0, 520, 60), QColor(31, 134, 227));
  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(16);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRect(30, 0, 490, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Choose a recovery method"));
  // A 48-pixel icon at y = 6 is centred in the 60-pixel band.
  p.drawPixmap(520 - 60, 6, resources::LoadIcon(icon::kWizardBanner).pixmap(QSize(48, 48)));
  QFont text(QStringLiteral("DejaVu Sans"));
  text.setPixelSize(12);
  p.setFont(text);
  p.setPen(Qt::black);
  struct Row {
    int depth, check, icon;
    bool badge;
    const char* name;
  };
  const Row rows[] = {
      {0, 1, icon::kDrive, false, "Drive (E:)"},  {1, 2, icon::kReaderRoot, false, "ISO9660"},
      {2, 2, icon::kFolder, false, "DCIM"},       {2, 0, icon::kFolder, true, "Lost Files"},
      {1, 1, icon::kDeepScan, false, "Deep Scan"}, {2, 2, icon::kCameraRaw, false, "CR2"},
      {1, 0, icon::kAudioTracks, false, "Audio Tracks"}, {1, 2, icon::kFolder, true, "Folder 12"},
  };
  int y = 70;
  for (const Row& row : rows) {
    const int x = 8 + 18 * row.depth;
    // Frame 0 of the strip is the blank "no check box" picture, so check values 0 to 2 are shifted
    // to frames 1 to 3.
    p.drawPixmap(x, y + 2, resources::LoadFrame(bitmap::kCheckStates, row.check + 1));
    p.drawPixmap(x + 18, y, resources::LoadIcon(row.icon).pixmap(QSize(16, 16)));
    if (row.badge) {
      // Drawn on the same 16-pixel square as the icon, and after it, so that the badge lies on
      // top.
      p.drawPixmap(x + 18, y, resources::LoadIcon(icon::kInventedBadge).pixmap(QSize(16, 16)));
    }
    p.drawText(QRect(x + 38, y, 300, 16), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(row.name));
    y += 20;
  }
  QImage header(QSize(120, 20), QImage::Format_ARGB32_Premultiplied);
  header.fill(QColor(240, 240, 240));
  {
    // The inner block ends this painter before header is itself drawn onto the page.
    QPainter h(&header);
    h.setFont(text);
    h.drawText(QRect(6, 0, 80, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Size"));
    h.drawPixmap(100, 2, resources::LoadFrame(bitmap::kSortArrows, 1));
  }
  p.drawImage(360, 70, header);
  p.drawPixmap(360, 100, resources::LoadBitmap(bitmap::kSavedResult));
  p.drawPixmap(420, 100, resources::LoadBitmap(bitmap::kOpticalDrive));
  p.end();
  Scaled(page, 2).save(dir.filePath(QStringLiteral("wizard-and-rows.png")));
}

// File names carry the kind as well as the id, because a bitmap and an icon can share a number, as
// 145 does.
void SaveCatalogue(const QDir& dir) {
  for (const resources::ArtEntry& entry : resources::ArtCatalog()) {
    switch (entry.kind) {
      case resources::ArtKind::Bitmap: {
        const QImage image = resources::LoadBitmap(entry.id).toImage();
        image.save(dir.filePath(QStringLiteral("bitmap-%1.png").arg(entry.id)));
        // Small pictures are enlarged more: 48x48 gets factor 8, 228x83 gets 3, and one wider than
        // 240 gets 2. The height matters just for the first step.
        const int factor = image.width() <= 64 && image.height() <= 64 ? 8 : image.width() <= 240 ? 3 : 2;
        Scaled(image, factor).save(dir.filePath(QStringLiteral("bitmap-%1-x%2.png").arg(entry.id).arg(factor)));
        break;
      }
      case resources::ArtKind::Icon: {
        const QIcon icon = resources::LoadIcon(entry.id);
        // The five icon sizes side by side with six gaps of 8, 232 by 80; the icons start at x =
        // 8, 32, 64, 104 and 160.
        QImage row(QSize(16 + 24 + 32 + 48 + 64 + 6 * 8, 64 + 16), QImage::Format_ARGB32_Premultiplied);
        // Icons are seen on white lists and on the wizard's blue band.
        row.fill(entry.id == icon::kWizardBanner ? QColor(31, 134, 227) : QColor(Qt::white));
        QPainter p(&row);
        int x = 8;
        for (int size : {16, 24, 32, 48, 64}) {
          p.drawPixmap(x, 8, icon.pixmap(QSize(size, size)));
          x += size + 8;
        }
        p.end();
        Scaled(row, 3).save(dir.filePath(QStringLiteral("icon-%1.png").arg(entry.id)));
        break;
      }
      case resources::ArtKind::Cursor: {
        const QCursor cursor = resources::LoadCursor(entry.id);
        // Room for a 32-pixel cursor with a margin of 4, the offset that the hot spot below must
        // share.
        QImage image(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(31, 134, 227));
        QPainter p(&image);
        p.drawPixmap(4, 4, cursor.pixmap());
        p.setPen(Qt::red);
        // Painted after the cursor so it stays visible; once scaled, this one pixel is a 6x6 red
        // square.
        p.drawPoint(cursor.hotSpot() + QPoint(4, 4));
        p.end();
        Scaled(image, 6).save(dir.filePath(QStringLiteral("cursor-%1.png").arg(entry.id)));
        break;
      }
    }
  }
}

void SaveSkins(const QDir& dir) {
  // Label colours in frame order: normal, hover, pressed, disabled. The corner sizes passed below,
  // 5x7 and 4x4, belong to the artwork and must change with it.
  const QColor dialogText[4] = {Qt::white, Qt::white, Qt::white, QColor(192, 192, 192)};
  SaveButtons(dir, bitmap::kDialogButtonSkin, 5, 7, dialogText,
              {QSize(28, 28), QSize(75, 23), QSize(88, 28), QSize(120, 36)},
              QStringLiteral("OK"));
  const QColor smallText[4] = {Qt::black, Qt::white, Qt::white, QColor(128, 128, 128)};
  SaveButtons(dir, bitmap::kSmallButtonSkin, 4, 4, smallText, {QSize(22, 22), QSize(63, 26), QSize(75, 23), QSize(90, 30)},
              QStringLiteral("Next >"));
  // Two widths show how the tiles fill the extra 220 pixels between the fixed end pieces; the
  // width in the file name keeps the pictures apart.
  SaveTopBar(dir, 780);
  SaveTopBar(dir, 1000);
  SaveWizardAndRows(dir);
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before Qt starts, so the usage message needs no display.
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  // Has to exist before the first QPixmap is made, hence before any picture is loaded.
  QApplication application(argc, argv);
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  // Making "." creates OUTDIR itself with its missing parents, and succeeds if it is already
  // there.
  if (!dir.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "could not make %s\n", argv[1]);
    return 1;
  }
  SaveCatalogue(dir);
  SaveSkins(dir);
  std::printf("pictures in %s\n", argv[1]);
  return 0;
}
