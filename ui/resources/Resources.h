// The program's artwork and sounds, looked up by the resource ids the windows use.
// Pictures are SVG compiled into the program and rendered at the pixel size their id
// is drawn at; nothing here exists before QApplication or after it is gone.
#pragma once

#include <QCursor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QUrl>

namespace resources {

// The size in pixels that bitmap id is drawn at; an empty size for an unknown id.
QSize BitmapSize(int id);
// Bitmap id rendered at BitmapSize(id); a null pixmap for an unknown id.
QPixmap LoadBitmap(int id);
// Icon id (the program's own icons: window icon, page icons, list badges).
QIcon LoadIcon(int id);
// Cursor id; the arrow cursor for an unknown id.
QCursor LoadCursor(int id);
// Where sound id (a 16-bit PCM WAV) is; an empty URL for an unknown id.
QUrl SoundUrl(int id);

// Strips (button skins, check states, sort arrows) are frames laid side by side.
// How many frames bitmap id holds; 0 for an unknown id, 1 for a single picture.
int FrameCount(int id);
// The size of one frame of bitmap id; an empty size for an unknown id.
QSize FrameSize(int id);
// Frame index of bitmap id, cut from LoadBitmap(id); a null pixmap for an unknown id
// or an index outside the strip.
QPixmap LoadFrame(int id, int index);

}  // namespace resources
