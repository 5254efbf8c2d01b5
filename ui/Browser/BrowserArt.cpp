/*
 * Loads the browser's pictures and paints the marks that lie over an entry's icon; ViewArt holds
 * the frames and badge so that a view need not load them at each paint.
 */
#include "ui/Browser/BrowserArt.h"

#include <QPainter>

#include "Kernel/FileNode/FileNode.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

namespace browserart {

QPixmap StateFrame(int frame) { return resources::LoadFrame(resources::bitmap::kCheckStates, frame); }

QPixmap HeadingArrow(bool ascending) { return resources::LoadFrame(resources::bitmap::kSortArrows, ascending ? 1 : 0); }

QPixmap BadgeIcon() { return resources::LoadIcon(resources::icon::kInventedBadge).pixmap(16, 16); }

ViewArt::ViewArt() : badge(BadgeIcon()) {
  for (int frame = 0; frame < 4; ++frame) frames[frame] = StateFrame(frame);
}

void DrawEntryMarks(QPainter* painter, const FileNode* node, const QRect& iconBox, const QPixmap& badge) {
  if (!node || !(node->flags & kNodeFlagMarksDrawn)) return;
  // The badge wins over the bar, and a missing badge does not bring the bar back. In a 16-pixel
  // box with its top at 0 the bar fills rows 8 and 9.
  if (node->status & kNodeStatusLostFolder) {
    if (!badge.isNull()) painter->drawPixmap(iconBox.left(), iconBox.top(), 16, 16, badge);
  } else if (node->status & kNodeStatusDeleted) {
    const int top = iconBox.top() + iconBox.height() / 2;
    painter->fillRect(QRect(iconBox.left(), top, iconBox.width(), 2), QColor(255, 0, 0));
  }
}

}  // namespace browserart
