/*
 * Draws a strip of two texts over a tiled background with a bitmap at each end. The setters store
 * their values and request a repaint; the texts are built from the stored values on every paint,
 * so no formatted copy can go stale.
 */
#include "ui/MainWindow/StatusBarWnd.h"

#include <QPainter>
#include <string>

#include "Kernel/Base/Utilities.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

namespace {

std::string SizeText(u64 bytes) {
  std::string text;
  FormatSize(static_cast<i64>(bytes), &text);
  return text;
}
}  // namespace

CStatusBarWnd::CStatusBarWnd(QWidget* parent) : QWidget(parent) {
  if (parent) setFont(parent->font());
  setFixedHeight(kHeight);
}

void CStatusBarWnd::SetFilterOff(int off) {
  m_bFilterOff = off;
  update();
}

void CStatusBarWnd::SetCounts(int foundCount, u64 foundBytes, int selectedCount, u64 selectedBytes) {
  m_nFoundCount = foundCount;
  m_nFoundBytes = foundBytes;
  m_nSelectedCount = selectedCount;
  m_nSelectedBytes = selectedBytes;
  update();
}

QString CStatusBarWnd::FilterText() const { return UiString(m_bFilterOff ? kIdsFilterOff : kIdsFilterOn); }

QString CStatusBarWnd::CountsText() const {
  // The format comes from the program's string table, so its placeholders must keep the order int,
  // string, int, string. Both SizeText temporaries live until asprintf returns, which keeps their
  // c_str() pointers valid.
  return QString::asprintf(LoadProgramString(kIdsFoundSelectedCounts), m_nFoundCount,
                           SizeText(m_nFoundBytes).c_str(), m_nSelectedCount, SizeText(m_nSelectedBytes).c_str());
}

void CStatusBarWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPixmap tile = resources::LoadBitmap(resources::bitmap::kStatusBarTile);
  const QPixmap left = resources::LoadBitmap(resources::bitmap::kStatusBarLeft);
  const QPixmap right = resources::LoadBitmap(resources::bitmap::kStatusBarRight);
  // A null tile has width 0, and the loop below would then never advance.
  if (tile.isNull() || left.isNull() || right.isNull()) return;
  for (int x = 0; x < width(); x += tile.width()) painter.drawPixmap(x, 0, tile);
  painter.drawPixmap(0, 0, left);
  painter.drawPixmap(width() - right.width(), 0, right);

  painter.setFont(font());
  painter.setPen(QColor(0, 0, 255));
  QRect text = rect().adjusted(25, 0, -5, 0);
  const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
  painter.drawText(text, flags, FilterText());
  // The counts start at a fixed x of 25 + 100 = 125, however wide the filter text is.
  text.setLeft(text.left() + 100);
  painter.drawText(text, flags, CountsText());
}
