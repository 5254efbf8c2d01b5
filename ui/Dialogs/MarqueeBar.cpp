/*
 * Paints a block that steps along a bar. Advance just counts up; paintEvent wraps the count,
 * because the number of steps depends on the current width.
 */
#include "ui/Dialogs/MarqueeBar.h"

#include <QPainter>

MarqueeBar::MarqueeBar(QWidget* parent) : QWidget(parent) {}

void MarqueeBar::Reset() {
  m_nPosition = 0;
  update();
}

void MarqueeBar::Advance() {
  ++m_nPosition;
  update();
}

void MarqueeBar::paintEvent(QPaintEvent*) {
  const int width = this->width();
  if (m_nPosition >= width / kBlockWidth) m_nPosition = 0;
  QPixmap canvas(size());
  QPainter painter(&canvas);
  painter.fillRect(canvas.rect(), QColor(192, 192, 192));
  // The remainder is split between both ends: width 340 has 11 steps and 10 pixels left, so the
  // first block starts at 5 and the last ends at 335.
  const int x = (width % kBlockWidth) / 2 + m_nPosition * kBlockWidth;
  painter.fillRect(QRect(x, 5, kBlockWidth, height() - 10), QColor(0, 0, 255));
  // A 3-D frame: black top and left, white bottom and right.
  painter.setPen(Qt::black);
  painter.drawLine(0, 0, width - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.setPen(Qt::white);
  painter.drawLine(0, height() - 1, width - 1, height() - 1);
  painter.drawLine(width - 1, 0, width - 1, height() - 1);
  painter.end();
  QPainter(this).drawPixmap(0, 0, canvas);
}
