// A skinned button driven by the mouse and the keyboard as a user would: which frame and
// text colour it shows, its sounds, its focus rectangle, and the two presets.
#include <QtTest>

#include "ui/Controls/ButtonSounds.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Controls/CoolButtonSkin.h"
#include "ui/resources/ArtIds.h"

namespace {

// Four flat frames, one colour each, with a one-pixel darker rim.
QImage FlatStrip(int frameWidth, int frameHeight) {
  // The index is the frame number in the strip. paintsTheStateFrameAndTextColour expects entry 0
  // for a normal button and entry 3 for a disabled one, so the order and the RGB values here are
  // tied to the numbers there.
  const QColor colours[] = {QColor(40, 90, 160), QColor(60, 130, 210), QColor(20, 50, 110), QColor(150, 150, 150)};
  QImage strip(4 * frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
  for (int frame = 0; frame < 4; ++frame) {
    for (int y = 0; y < frameHeight; ++y) {
      for (int x = 0; x < frameWidth; ++x) {
        // The rim is one pixel wide and so lies wholly within the corner and edge pieces. The
        // middle of each frame stays one flat colour, and stretching it cannot shift the colour
        // that a test samples.
        const bool rim = x == 0 || y == 0 || x == frameWidth - 1 || y == frameHeight - 1;
        strip.setPixel(frame * frameWidth + x, y, (rim ? colours[frame].darker() : colours[frame]).rgb());
      }
    }
  }
  return strip;
}

// Hands the event straight to the widget with sendEvent, so the handler has run before this
// returns and the real pointer never moves. The point (5, 5) is inside every button used here.
void Enter(QWidget* widget) {
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
  QCoreApplication::sendEvent(widget, &enter);
}

void Leave(QWidget* widget) {
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(widget, &leave);
}

}  // namespace

// QtTest runs initTestCase first and then the other private slots in the order they are declared.
// Each test builds its own buttons on the stack, so m_Skin is the only fixture state they share.
class CoolButtonTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_Skin.SetStrip(FlatStrip(22, 22), 22, 22, 4, 4);
    QCursor::setPos(2000, 2000);  // away from every test window
  }

  void stateFollowsTheMouse() {
    CCoolButton button(QStringLiteral("Next >"), &m_Skin);
    button.resize(75, 22);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The window may have opened under the pointer and already received an enter event, so this
    // puts the button in a known state first.
    Leave(&button);
    QCOMPARE(button.CurrentState(), CCoolButton::kNormal);
    Enter(&button);
    QCOMPARE(button.CurrentState(), CCoolButton::kHover);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(button.CurrentState(), CCoolButton::kPressed);  // the left button wins over hover
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(button.CurrentState(), CCoolButton::kHover);
    // x = 200 lies beyond the 75-pixel width, and no leave event is sent, so the return to kNormal
    // has to come from handling the move itself.
    QMouseEvent outside(QEvent::MouseMove, QPointF(200, 5), button.mapToGlobal(QPointF(200, 5)), Qt::NoButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &outside);  // moved out while tracked
    QCOMPARE(button.CurrentState(), CCoolButton::kNormal);
    Enter(&button);
    Leave(&button);
    QCOMPARE(button.CurrentState(), CCoolButton::kNormal);
    button.setEnabled(false);
    // Entering a disabled button must not bring up hover: disabled takes precedence.
    Enter(&button);
    QCOMPARE(button.CurrentState(), CCoolButton::kDisabled);
  }

  void paintsTheStateFrameAndTextColour() {
    // With no text and no focus rectangle, nothing is drawn over the sampled pixel (30, 15), which
    // falls in the stretched centre of the 60 x 30 button.
    CCoolButton button(QString(), &m_Skin);
    button.resize(60, 30);
    button.SetNoFocusRect(true);
    const QImage normal = button.grab().toImage();
    QCOMPARE(normal.pixelColor(30, 15), QColor(40, 90, 160));
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    QCOMPARE(disabled.pixelColor(30, 15), QColor(150, 150, 150));
    QCOMPARE(button.StateTextColor(CCoolButton::kDisabled), QColor(128, 128, 128));
  }

  void focusRectangleIsInsetByTheCorners() {
    // Declared before the button that points to it, so it is destroyed after it.
    CCoolButtonSkin dialogSkin;
    dialogSkin.SetStrip(FlatStrip(28, 28), 28, 28, 5, 7);
    CCoolButton withFocus(QString(), &dialogSkin);
    withFocus.resize(80, 28);
    withFocus.show();
    withFocus.activateWindow();
    // A widget has keyboard focus only while its window is active, so hasFocus() below could not
    // become true without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&withFocus));
    withFocus.setFocus();
    QTRY_VERIFY(withFocus.hasFocus());
    // Clears any hover, so that the two grabs differ by focus alone.
    Leave(&withFocus);
    const QImage focused = withFocus.grab().toImage();
    withFocus.clearFocus();
    QTRY_VERIFY(!withFocus.hasFocus());
    const QImage plain = withFocus.grab().toImage();
    // The focus frame changes pixels only inside the inset rectangle (5 left/right,
    // 7 top/bottom), never on the skin's corners and edges.
    bool changedInside = false;
    for (int y = 0; y < 28; ++y) {
      for (int x = 0; x < 80; ++x) {
        if (focused.pixel(x, y) == plain.pixel(x, y)) continue;
        // The limits are 80 - 5 = 75 and 28 - 7 = 21. A failure names the first stray pixel.
        QVERIFY2(x >= 5 && x < 75 && y >= 7 && y < 21, qPrintable(QString("(%1,%2)").arg(x).arg(y)));
        changedInside = true;
      }
    }
    // Without this the test would also pass if no focus rectangle were drawn at all.
    QVERIFY(changedInside);
  }

  void soundsPlayOncePerEntryAndOnPress() {
    CCoolButton button(QStringLiteral("OK"), &m_Skin);
    button.resize(75, 22);
    button.SetSounds(true, true);
    button.show();
    // The checks use the difference from this count, so sounds started earlier do not matter.
    const int before = ButtonSoundsStarted();
    Enter(&button);
    // Both moves stay inside the button, so they are not new entries and must not add a sound.
    QTest::mouseMove(&button, QPoint(10, 10));
    QTest::mouseMove(&button, QPoint(12, 11));
    QVERIFY(ButtonSoundsStarted() - before <= 1);
    // Without a device nothing may be heard; a second sound is dropped only while the
    // first still plays. Either way nothing fails.
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(10, 10));
    // At most one sound for the entry and one for the press.
    QVERIFY(ButtonSoundsStarted() - before <= 2);
    ReleaseButtonSounds();
  }

  void setSkinBringsBackTheDefaults() {
    // The same skin is set again further down, so the reset has to happen even when the skin does
    // not change.
    CCoolButton button(QString(), &m_Skin);
    button.SetStateTextColor(CCoolButton::kNormal, Qt::white);
    button.SetStateFrame(CCoolButton::kHover, 3);
    button.SetCursorId(resources::cursor::kButtonHand);
    // Shows that the custom cursor took effect; otherwise the arrow at the end would prove
    // nothing.
    QCOMPARE(button.cursor().shape(), Qt::BitmapCursor);
    button.SetSkin(&m_Skin);
    QCOMPARE(button.StateTextColor(CCoolButton::kNormal), QColor(Qt::black));
    QCOMPARE(button.StateFrame(CCoolButton::kHover), 1);
    QCOMPARE(button.cursor().shape(), Qt::ArrowCursor);
  }

  void presetsUseTheirSkinsAndColours() {
    CDialogButton ok(QStringLiteral("OK"));
    QCOMPARE(ok.GetSkin()->GetFrameWidth(), 28);
    QCOMPARE(ok.GetSkin()->GetCornerHeight(), 7);
    QCOMPARE(ok.StateTextColor(CCoolButton::kNormal), QColor(Qt::white));
    QCOMPARE(ok.StateTextColor(CCoolButton::kDisabled), QColor(192, 192, 192));
    CSmallButton next(QStringLiteral("Next >"));
    QCOMPARE(next.GetSkin()->GetFrameHeight(), 22);
    QCOMPARE(next.GetSkin()->GetCornerWidth(), 4);
    QCOMPARE(next.StateTextColor(CCoolButton::kNormal), QColor(Qt::black));
    QCOMPARE(next.StateTextColor(CCoolButton::kHover), QColor(Qt::white));
    // Compares addresses, so two equal copies of the skin would fail.
    QCOMPARE(ok.GetSkin(), CDialogButton().GetSkin());  // one skin shared by all
  }

  void clickingEmitsClicked() {
    CSmallButton button(QStringLiteral("Refresh"));
    button.resize(75, 22);
    button.show();
    // The spy records only what is emitted after it is connected, so it must exist before the
    // click.
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
  }

 private:
  CCoolButtonSkin m_Skin;
};

// Supplies main() with the application object that widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(CoolButtonTest)
#include "CoolButtonTest.moc"
