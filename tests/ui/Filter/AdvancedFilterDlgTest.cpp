// The advanced filter dialog driven with the keyboard and the mouse, and the pattern
// list the Filter command makes of its text.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QWindow>
#include <QtTest>

#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Base/FileTimes.h"
#include "ui/Controls/CoolButton.h"
#include "ui/Filter/AdvancedFilterDlg.h"
#include "ui/Filter/FilterPatterns.h"

namespace {

// Opens the dialog as the Filter command does, lets edit act on it once shown, and
// answers with what exec returned.
int RunDialog(CAdvancedFilterDlg& dialog, const std::function<void()>& edit) {
  // Queued before exec and run by exec's own event loop, when the dialog is already on screen.
  // Capturing edit by reference holds because exec does not return before the dialog is closed.
  QTimer::singleShot(0, &dialog, [&] {
    edit();
    // Closes a dialog that edit left open, because OK was refused or a check in edit returned
    // early; otherwise exec would wait forever.
    if (dialog.isVisible()) dialog.reject();
  });
  return dialog.exec();
}

// Types as a user does: into the focused field of the active window, where the field's
// own helpers (completion) take part.
void TypeInto(QWidget* field, const QString& text) {
  // The native window exists only once the dialog has been shown, so call this from within
  // RunDialog's edit. A failed QVERIFY leaves only this function: the caller carries on with
  // nothing typed.
  QWidget* window = field->window();
  window->windowHandle()->requestActivate();
  QVERIFY(QTest::qWaitForWindowActive(window));
  field->setFocus();
  QVERIFY(field->hasFocus());
  QTest::keyClicks(field, text);
}

// Check boxes and radio buttons answer clicks on their box and label only.
void ClickBox(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// The old text is deleted first, since typed characters would otherwise join what the field
// already holds.
void ReplaceText(QLineEdit* field, const QString& text) {
  field->selectAll();
  QTest::keyClick(field, Qt::Key_Delete);
  TypeInto(field, text);
}

}  // namespace

// The dialog tests act on the window inside RunDialog's edit and read Settings() only after exec
// has returned, when OK or Cancel has been dealt with.
class AdvancedFilterDlgTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanupTestCase() { UiObjects::Destroy(); }

  // Text without an asterisk, comma or semicolon gets an asterisk on both sides; a question mark
  // alone does not prevent it. Empty text stays empty instead of becoming two asterisks.
  void aBareWordIsWrappedInAsterisks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("word") << "holiday" << "*holiday*";
    QTest::newRow("question mark only") << "img?" << "*img?*";
    QTest::newRow("asterisk") << "*.jpg" << "*.jpg";
    // The start of each preset stays as typed, never completed to the preset.
    QTest::newRow("start of the documents preset") << "*.doc" << "*.doc";
    QTest::newRow("start of the archives preset") << "*.zip" << "*.zip";
    QTest::newRow("start of the sounds preset, other case") << "*.MP3" << "*.MP3";
    QTest::newRow("one character") << "*" << "*";
    QTest::newRow("comma") << "a,b" << "a,b";
    QTest::newRow("semicolon") << "a;b" << "a;b";
    QTest::newRow("empty") << "" << "";
  }

  void aBareWordIsWrappedInAsterisks() {
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    uitest::MessageRecorder boxes;
    CAdvancedFilterDlg dialog;
    const int answer = RunDialog(dialog, [&] {
      TypeInto(dialog.PatternBox()->lineEdit(), typed);
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    QCOMPARE(answer, int(QDialog::Accepted));
    // The expected text goes through the same splitter as the dialog's, so "a,b" stands for the
    // two patterns a and b, neither of them wrapped.
    QCOMPARE(dialog.Settings().patterns, SplitFilterPatterns(kept));
    QCOMPARE(dialog.Settings().useName, 1);
    QCOMPARE(dialog.Settings().showDeleted, 1);
    QCOMPARE(dialog.Settings().showNormal, 1);
    QVERIFY(boxes.Boxes().empty());
  }

  void choosingAPresetKeepsTheWholeList() {
    CAdvancedFilterDlg dialog;
    RunDialog(dialog, [&] {
      // The preset is picked by its position in the list, so adding or moving presets ahead of it
      // changes what this test expects.
      dialog.PatternBox()->setCurrentIndex(3);
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    QCOMPARE(dialog.Settings().patterns, (std::vector<std::string>{"*.jpg", "*.gif", "*.png", "*.psd", "*.tif"}));
  }

  void doNotUseFilterShowsEverything() {
    CAdvancedFilterDlg dialog;
    // Size, name and the normal files box are all set before the filter is switched off, so the
    // values checked below show that switching it off overrides each of them.
    RunDialog(dialog, [&] {
      ClickBox(dialog.BySizeBox());
      TypeInto(dialog.PatternBox()->lineEdit(), QStringLiteral("*.doc"));
      ClickBox(dialog.ShowNormalBox());  // normal files off
      ClickBox(dialog.NoFilterButton());
      QVERIFY(!dialog.PatternBox()->isEnabled());
      QVERIFY(!dialog.SizeField(0)->isEnabled());
      // Called directly because a disabled field takes no key presses.
      dialog.StepSize(0, +1);  // the arrows still work
      QCOMPARE(dialog.SizeField(0)->text(), QStringLiteral("1"));
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    QCOMPARE(dialog.Settings().useName, 0);
    QCOMPARE(dialog.Settings().useSize, 0);
    QCOMPARE(dialog.Settings().useDate, 0);
    QVERIFY(dialog.Settings().patterns.empty());
    QCOMPARE(dialog.Settings().showDeleted, 1);
    QCOMPARE(dialog.Settings().showNormal, 1);
  }

  void sizeFieldsTakeDigitsAndArrows() {
    CAdvancedFilterDlg dialog;
    RunDialog(dialog, [&] {
      QLineEdit* from = dialog.SizeField(0);
      QLineEdit* to = dialog.SizeField(1);
      QCOMPARE(from->text(), QStringLiteral("0"));
      QTest::keyClick(from, Qt::Key_Down);
      QCOMPARE(from->text(), QStringLiteral("0"));  // never below 0
      QTest::keyClick(from, Qt::Key_Up);
      QCOMPARE(from->text(), QStringLiteral("1"));
      // Only the digits of 12ab3 get through, leaving 123.
      ReplaceText(to, QStringLiteral("12ab3"));  // letters are refused as typed
      QCOMPARE(to->text(), QStringLiteral("123"));
      ClickBox(dialog.BySizeBox());
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    QCOMPARE(dialog.Settings().useSize, 1);
    // The fields count in KiB and the settings in bytes: the 1 left by the Up key becomes 1024,
    // and 123 becomes 125952.
    QCOMPARE(dialog.Settings().minSize, i64{1} * 1024);
    QCOMPARE(dialog.Settings().maxSize, i64{123} * 1024);
  }

  void theDateRangeRunsFromTheFirstDayToTheEndOfTheLast() {
    CAdvancedFilterDlg dialog;
    RunDialog(dialog, [&] {
      ClickBox(dialog.ByDateBox());
      // 2004 is a leap year, so these two days are neighbours and the range spans exactly 48 hours
      // less its last millisecond, taken in UTC.
      dialog.DateField(0)->setDate(QDate(2004, 2, 29));
      dialog.DateField(1)->setDate(QDate(2004, 3, 1));
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    const FilterSettings& chosen = dialog.Settings();
    QCOMPARE(chosen.useDate, 1);
    QCOMPARE(chosen.dateKind, 0);
    QCOMPARE(chosen.minTime, DateTimeToFileTime(QDateTime(QDate(2004, 2, 29), QTime(0, 0), Qt::UTC)));
    QCOMPARE(chosen.maxTime, DateTimeToFileTime(QDateTime(QDate(2004, 3, 1), QTime(23, 59, 59, 999), Qt::UTC)));
  }

  void anEmptiedSizeFieldFailsOkAndStaysOpen() {
    uitest::MessageRecorder boxes;
    CAdvancedFilterDlg dialog;
    bool stayedOpen = false;
    RunDialog(dialog, [&] {
      ClickBox(dialog.NoFilterButton());  // checked whatever is chosen
      dialog.SizeField(1)->clear();
      QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
      // Noted inside edit, because RunDialog rejects a dialog that is still open as soon as edit
      // returns.
      stayedOpen = dialog.isVisible();
    });
    QVERIFY(stayedOpen);
    // One refused OK gives two messages, in this order: the field's own complaint, then the
    // dialog's general failure.
    QCOMPARE(boxes.Boxes().size(), size_t{2});
    QCOMPARE(boxes.Boxes()[0].text, QStringLiteral("Please enter an integer."));
    QCOMPARE(boxes.Boxes()[1].text, QStringLiteral("Failed to get parameter! Please input again."));
    // The type carries more than the icon, so the icon bits are masked out before comparing.
    QCOMPARE(boxes.Boxes()[1].type & mb::kIconMask, mb::kIconError);
  }

  void cancelReadsNothing() {
    CAdvancedFilterDlg dialog;
    const int answer = RunDialog(dialog, [&] {
      // With OK this text would have become the pattern *x*, so an empty list shows that Escape
      // left the settings untouched.
      TypeInto(dialog.PatternBox()->lineEdit(), QStringLiteral("x"));
      QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    QCOMPARE(answer, int(QDialog::Rejected));
    QVERIFY(dialog.Settings().patterns.empty());
  }

  void patternsAreCutAtCommasAndSemicolons() {
    // Blanks around a piece are trimmed, and the empty pieces, between the two semicolons and
    // after the last one, are dropped.
    QCOMPARE(SplitFilterPatterns(QStringLiteral(" *.jpg , *.gif;;*.png ;  ")),
             (std::vector<std::string>{"*.jpg", "*.gif", "*.png"}));
    QCOMPARE(SplitFilterPatterns(QString()), std::vector<std::string>{});
    const QString longPiece = QString(600, QChar(0x00E9));  // two bytes each in UTF-8
    const std::vector<std::string> cut = SplitFilterPatterns(longPiece + QStringLiteral(",x"));
    QCOMPARE(cut.size(), size_t{2});
    // The piece is 1200 bytes long. 259 characters take 518 bytes and one more would need 520, so
    // the cut falls one byte short of the limit. The rest of the piece is discarded, not carried
    // into a pattern of its own, which is why x comes second.
    QCOMPARE(cut[0].size(), size_t{518});  // never more than 519 bytes, never half a character
    QCOMPARE(cut[1], std::string("x"));
  }
};

QTEST_MAIN(AdvancedFilterDlgTest)
#include "AdvancedFilterDlgTest.moc"
