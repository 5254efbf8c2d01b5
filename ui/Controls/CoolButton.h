// A push button painted from a skin: one frame per state (normal, hover, pressed,
// disabled), its text centred on one line in the state's colour, optional sounds on
// entering and pressing and a cursor of its own.
#pragma once

#include <QColor>
#include <QPushButton>

class CCoolButtonSkin;

class CCoolButton : public QPushButton {
  Q_OBJECT

 public:
  enum State { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  explicit CCoolButton(QWidget* parent = nullptr);
  CCoolButton(CCoolButtonSkin* skin, QWidget* parent = nullptr);
  CCoolButton(const QString& text, CCoolButtonSkin* skin, QWidget* parent = nullptr);

  // Sets the skin (not owned) and brings every other setting back to its default.
  void SetSkin(CCoolButtonSkin* skin);
  CCoolButtonSkin* GetSkin() const { return m_pSkin; }
  // A cursor resource shown over the button; -1 for the ordinary cursor.
  void SetCursorId(int id);
  void SetNoFocusRect(bool noFocusRect) { m_bNoFocusRect = noFocusRect; }
  void SetSounds(bool hover, bool click);
  void SetStateTextColor(int state, QColor colour);
  void SetStateFrame(int state, int frameIndex);

  // The state the button is drawn in now.
  State CurrentState() const;
  QColor StateTextColor(int state) const { return m_TextColor[state]; }
  int StateFrame(int state) const { return m_nFrame[state]; }
  bool IsHovering() const { return m_bHover; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void ResetDefaults();

  CCoolButtonSkin* m_pSkin = nullptr;
  bool m_bNoFocusRect = false;
  int m_nCursorId = -1;
  bool m_bHoverSound = false;
  bool m_bClickSound = false;
  int m_nFrame[4] = {0, 1, 2, 3};
  QColor m_TextColor[4];
  bool m_bHover = false;
};

// The OK and Cancel buttons of the dialogs: skin 137, white text.
class CDialogButton : public CCoolButton {
  Q_OBJECT
 public:
  explicit CDialogButton(const QString& text = QString(), QWidget* parent = nullptr);
};

// The wizard's small buttons: skin 138, black text turning white under the mouse.
class CSmallButton : public CCoolButton {
  Q_OBJECT
 public:
  explicit CSmallButton(const QString& text = QString(), QWidget* parent = nullptr);
};
