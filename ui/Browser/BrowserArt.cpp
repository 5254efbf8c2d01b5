#include "ui/Browser/BrowserArt.h"

#include <QPainter>
#include <algorithm>

#include "Kernel/FileNode/FileNode.h"
#include "ui/resources/Resources.h"

namespace browserart {

QPixmap StateFrame(int frame) {
  const QPixmap strip = resources::LoadBitmap(141);
  if (strip.isNull() || frame < 0 || (frame + 1) * kStateFrameWidth > strip.width()) return {};
  return strip.copy(frame * kStateFrameWidth, 0, kStateFrameWidth, std::min(kStateFrameHeight, strip.height()));
}

QPixmap HeadingArrow(bool ascending) {
  const QPixmap strip = resources::LoadBitmap(144);
  const int frame = ascending ? 1 : 0;
  if (strip.isNull() || (frame + 1) * kArrowSize > strip.width()) return {};
  return strip.copy(frame * kArrowSize, 0, kArrowSize, std::min(kArrowSize, strip.height()));
}

QPixmap BadgeIcon() { return resources::LoadIcon(150).pixmap(16, 16); }

ViewArt::ViewArt() : badge(BadgeIcon()) {
  for (int frame = 0; frame < 4; ++frame) frames[frame] = StateFrame(frame);
}

void DrawEntryMarks(QPainter* painter, const FileNode* node, const QRect& iconBox, const QPixmap& badge) {
  if (!node || !(node->flags & kNodeFlagMarksDrawn)) return;
  if (node->status & kNodeStatusLostFolder) {
    if (!badge.isNull()) painter->drawPixmap(iconBox.left(), iconBox.top(), 16, 16, badge);
  } else if (node->status & kNodeStatusDeleted) {
    const int top = iconBox.top() + iconBox.height() / 2;
    painter->fillRect(QRect(iconBox.left(), top, iconBox.width(), 2), QColor(255, 0, 0));
  }
}

}  // namespace browserart
