/*
 * Paints a push button from a skin and tracks the hover by itself. The mouse and focus handlers
 * keep the hover flag current and ask for repaints. CurrentState combines that flag with the live
 * mouse buttons and Qt's down and enabled flags, and paintEvent uses the result as the index of
 * both the frame and the text colour. The skin is a borrowed pointer, so it must outlive the
 * button.
 */
#include "ui/Controls/CoolButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include "ui/App/UiObjects.h"
#include "ui/Controls/ButtonSounds.h"
#include "ui/Controls/CoolButtonSkin.h"
#include "ui/resources/ArtIds.h"
#include "ui/resources/Resources.h"

CCoolButton::CCoolButton(QWidget* parent) : CCoolButton(nullptr, parent) {}

CCoolButton::CCoolButton(CCoolButtonSkin* skin, QWidget* parent) : QPushButton(parent), m_pSkin(skin) {
  ResetDefaults();
  // Moves are followed while the mouse is over the button, as a captured mouse is.
  setMouseTracking(true);
}

CCoolButton::CCoolButton(const QString& text, CCoolButtonSkin* skin, QWidget* parent)
    : CCoolButton(skin, parent) {
  setText(text);
}

// Leaves m_bHover alone: it tells where the mouse is, which a change of skin does not alter.
void CCoolButton::ResetDefaults() {
  m_bNoFocusRect = false;
  m_nCursorId = -1;
  m_bHoverSound = false;
  m_bClickSound = false;
  for (int state = 0; state < 4; ++state) m_nFrame[state] = state;
  m_TextColor[kNormal] = Qt::black;
  m_TextColor[kHover] = Qt::black;
  m_TextColor[kPressed] = Qt::black;
  m_TextColor[kDisabled] = QColor(128, 128, 128);
  unsetCursor();
}

// Call this before the colour, frame, sound and cursor setters, whose values it would wipe.
void CCoolButton::SetSkin(CCoolButtonSkin* skin) {
  m_pSkin = skin;
  ResetDefaults();
  update();
}

void CCoolButton::SetCursorId(int id) {
  m_nCursorId = id;
  if (id == -1) {
    unsetCursor();
  } else {
    setCursor(resources::LoadCursor(id));
  }
}

void CCoolButton::SetSounds(bool hover, bool click) {
  m_bHoverSound = hover;
  m_bClickSound = click;
}

// A state outside 0 to 3 is ignored. No repaint is asked for, so a visible button shows the new
// colour at its next paint.
void CCoolButton::SetStateTextColor(int state, QColor colour) {
  if (state >= 0 && state < 4) m_TextColor[state] = colour;
}

void CCoolButton::SetStateFrame(int state, int frameIndex) {
  if (state >= 0 && state < 4) m_nFrame[state] = frameIndex;
}

// The order decides. With the mouse over the button and the left button held, the hover test fails
// and isDown gives kPressed; a press from the keyboard under a hovering mouse still gives kHover,
// as the left button is up.
CCoolButton::State CCoolButton::CurrentState() const {
  const bool leftUp = !(QApplication::mouseButtons() & Qt::LeftButton);
  if (m_bHover && leftUp && isEnabled()) return kHover;
  if (isDown()) return kPressed;
  if (!isEnabled()) return kDisabled;
  return kNormal;
}

QSize CCoolButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
  const int minWidth = m_pSkin ? m_pSkin->GetFrameWidth() : 0;
  const int height = m_pSkin ? m_pSkin->GetFrameHeight() : text.height() + 8;
  // With a 60-pixel frame, a text of 50 pixels gives a width of 74, and one of 20 pixels gives 60.
  return {std::max(minWidth, text.width() + 24), height};
}

void CCoolButton::paintEvent(QPaintEvent*) {
  if (!m_pSkin) return;
  QPainter painter(this);
  const State state = CurrentState();
  DrawSkinFrame(&painter, *m_pSkin, m_nFrame[state], size());
  painter.setPen(m_TextColor[state]);
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
  if (!m_bNoFocusRect && hasFocus()) {
    // A dotted rectangle, as the classic focus rectangle: styles that draw theirs only
    // after keyboard use would leave a focused skinned button unmarked.
    const QRect focus = rect().adjusted(m_pSkin->GetCornerWidth(), m_pSkin->GetCornerHeight(),
                                        -m_pSkin->GetCornerWidth() - 1, -m_pSkin->GetCornerHeight() - 1);
    painter.setPen(QPen(m_TextColor[state], 1, Qt::DotLine));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // hence the extra 1 taken off above. At width 100 and corner 5 the dots run from column 5 to
    // 94, leaving 5 free on both sides.
    painter.drawRect(focus);
  }
}

void CCoolButton::enterEvent(QEnterEvent* event) {
  if (!m_bHover) {
    m_bHover = true;
    if (m_bHoverSound) PlayButtonSound(resources::sound::kButtonHover);
    update();
  }
  QPushButton::enterEvent(event);
}

void CCoolButton::leaveEvent(QEvent* event) {
  if (m_bHover) {
    m_bHover = false;
    update();
  }
  QPushButton::leaveEvent(event);
}

// Qt keeps sending moves to a pressed button after the mouse has left it, so the position is
// tested. This also restores a hover that focusOutEvent cleared, without the entering sound.
void CCoolButton::mouseMoveEvent(QMouseEvent* event) {
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != m_bHover) {
    m_bHover = inside;
    update();
  }
  QPushButton::mouseMoveEvent(event);
}

void CCoolButton::mousePressEvent(QMouseEvent* event) {
  // The click is dropped while the hover sound is still playing, since PlayButtonSound lets one
  // sound play at a time.
  if (event->button() == Qt::LeftButton && m_bClickSound) PlayButtonSound(resources::sound::kButtonClick);
  QPushButton::mousePressEvent(event);
}

void CCoolButton::mouseReleaseEvent(QMouseEvent* event) {
  QPushButton::mouseReleaseEvent(event);
  // The hover state also depends on the left button being up, so its release calls for a repaint.
  update();
}

void CCoolButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  if (m_bHover) {
    m_bHover = false;
    update();
  }
}

CDialogButton::CDialogButton(const QString& text, QWidget* parent)
    : CCoolButton(text, &UiObjects::DialogButtonSkin(), parent) {
  // The base constructor has already run ResetDefaults, so colours set here stay until the next
  // SetSkin.
  SetStateTextColor(kNormal, Qt::white);
  SetStateTextColor(kHover, Qt::white);
  SetStateTextColor(kPressed, Qt::white);
  SetStateTextColor(kDisabled, QColor(192, 192, 192));
}

CSmallButton::CSmallButton(const QString& text, QWidget* parent)
    : CCoolButton(text, &UiObjects::SmallButtonSkin(), parent) {
  SetStateTextColor(kNormal, Qt::black);
  SetStateTextColor(kHover, Qt::white);
  SetStateTextColor(kPressed, Qt::white);
  SetStateTextColor(kDisabled, QColor(128, 128, 128));
}
