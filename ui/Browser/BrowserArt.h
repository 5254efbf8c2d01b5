// The artwork both views of the file browser draw from: the four check-mark frames
// (bitmap kCheckStates: blank, empty box, grey tick, green tick; 16 x 13), the heading
// arrows (bitmap kSortArrows: down, up; 15 wide) and the badge of invented entries (icon
// kInventedBadge), with the overlays drawn over an entry's icon.
#pragma once

#include <QPixmap>
#include <QRect>

class QPainter;
struct FileNode;

namespace browserart {

constexpr int kArrowSize = 15;

// Frame 0..3 of the check-mark strip; a null pixmap when the strip or the frame is missing.
QPixmap StateFrame(int frame);
// Frame 0 the downward, frame 1 the upward triangle, on the heading's colour.
QPixmap HeadingArrow(bool ascending);
QPixmap BadgeIcon();

// The marks over an entry's 16 x 16 icon box, for nodes with flag 0x80: the badge of
// an invented entry (status 0x08), else the red bar of a deleted one (status 0x02),
// its full width, two pixels high, across the middle.
void DrawEntryMarks(QPainter* painter, const FileNode* node, const QRect& iconBox, const QPixmap& badge);

// The pictures one view keeps, loaded when it is made.
struct ViewArt {
  ViewArt();
  QPixmap frames[4];
  QPixmap badge;
};

}  // namespace browserart
