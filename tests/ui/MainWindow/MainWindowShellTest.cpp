// The main window before any scan: its layout, the bars, and the ways it can and
// cannot be closed.
#include <QLabel>
#include <QtTest>

#include "ProgramVersion.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Controls/CoolButton.h"
#include "ui/MainWindow/AboutDlg.h"
#include "ui/MainWindow/QuickHelpWnd.h"
#include "ui/MainWindow/RecoveryMainDlg.h"
#include "ui/MainWindow/StatusBarWnd.h"
#include "ui/MainWindow/TopBarWnd.h"

// Builds fresh top-level widgets in each test, drives them with QTest clicks, keys and resizes,
// and reads back geometry, enabled states and texts. No scan is started, so the window tests see
// the state without a result. Tests that expect message boxes create a MessageRecorder before the
// window, which records each box and supplies its answer. The tests share no members, so their
// order does not matter.
class MainWindowShellTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this once after the last test function, when the local windows of all tests are
  // already gone.
  void cleanupTestCase() { UiObjects::Destroy(); }

  void opensAt780By580WithTheCommandsOfNoResult() {
    CRecoveryMainDlg window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(780, 580));
    QCOMPARE(window.minimumSize(), QSize(780, 580));
    QCOMPARE(window.windowTitle(), QStringLiteral("Orvane"));
    CTopBarWnd* bar = window.TopBar();
    QVERIFY(bar->Button(CTopBarWnd::kCommandStart)->isEnabled());
    QVERIFY(bar->Button(CTopBarWnd::kCommandHelp)->isEnabled());
    QVERIFY(!bar->Button(CTopBarWnd::kCommandSave)->isEnabled());
    QVERIFY(!bar->Button(CTopBarWnd::kCommandFilter)->isEnabled());
    QVERIFY(!bar->Button(CTopBarWnd::kCommandPreview)->isEnabled());
    // Preview sits in the fourth slot: buttons are 57 wide and start every 67 pixels from 325, so
    // its left edge is 325 + 201 = 526.
    QCOMPARE(bar->Button(CTopBarWnd::kCommandPreview)->geometry(), QRect(325 + 67 * 3, 22, 57, 83));
    QVERIFY(window.QuickHelp()->isVisible());
    QVERIFY(window.QuickHelp()->toPlainText().contains(QStringLiteral("Quick Scan")));
  }

  // Qt Test pairs this with the function of the same name without _data and runs that once per
  // row.
  void layoutKeepsTheMarginsAtAnySize_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(780, 580);
    QTest::newRow("wide") << QSize(1400, 620);
    QTest::newRow("tall") << QSize(800, 1000);
  }

  void layoutKeepsTheMarginsAtAnySize() {
    QFETCH(QSize, size);
    CRecoveryMainDlg window;
    window.show();
    window.resize(size);
    QCOMPARE(window.TopBar()->geometry(), QRect(0, 0, size.width(), 120));
    // The 31 is a left margin of 16 plus a right one of 15, and 152 is the top bar's 120 plus the
    // status bar's 32. At 780x580 the help pane is 749x428 and ends at y 548, where the status bar
    // begins.
    QCOMPARE(window.QuickHelp()->geometry(), QRect(16, 120, size.width() - 31, size.height() - 152));
    QCOMPARE(window.StatusBar()->geometry(), QRect(0, size.height() - 32, size.width(), 32));
    // The top bar's buttons stay where they are.
    QCOMPARE(window.TopBar()->Button(CTopBarWnd::kCommandStart)->pos(), QPoint(325, 22));
  }

  void enterAndEscapeDoNothingAndClosingAsks() {
    uitest::MessageRecorder boxes(mb::kIdNo);
    CRecoveryMainDlg window;
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_Return);
    QVERIFY(window.isVisible());
    // A plain QDialog would close on Escape; here the key must not even raise the question.
    QVERIFY(boxes.Boxes().empty());

    window.close();  // answered No
    QVERIFY(window.isVisible());
    // QCOMPARE leaves the function on failure, so the reads of element 0 below never index an
    // empty list.
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(boxes.Boxes()[0].text, QStringLiteral("Are you sure exit Orvane?"));
    QCOMPARE(boxes.Boxes()[0].caption, QStringLiteral("Orvane"));
    QCOMPARE(boxes.Boxes()[0].type, mb::kYesNo | mb::kIconQuestion);

    boxes.Answer(mb::kIdYes);
    window.close();
    QVERIFY(!window.isVisible());
    // QDialog's own close handling would end with Rejected.
    QCOMPARE(window.result(), int(QDialog::Accepted));
  }

  void statusBarSaysTheCounts() {
    CStatusBarWnd bar;
    bar.SetCounts(3, 1536, 0, 0);
    // 1536 / 1024 gives 1.50KB, while zero bytes show without decimals.
    QCOMPARE(bar.CountsText(), QStringLiteral("Found files:3 (1.50KB)    Selected files:0 (0B)"));
    // Files past 4 GiB, in totals past 4 GiB.
    bar.SetCounts(2, 9437184000u, 1, 4718592000u);
    // 9437184000 / 2^30 is 8.789 and 4718592000 / 2^30 is 4.394; either would wrap in 32 bits.
    QCOMPARE(bar.CountsText(), QStringLiteral("Found files:2 (8.79GB)    Selected files:1 (4.39GB)"));
    QCOMPARE(bar.FilterText(), QStringLiteral("Filter: OFF"));
    // The argument is the "off" flag, so 0 turns the text to ON.
    bar.SetFilterOff(0);
    QCOMPARE(bar.FilterText(), QStringLiteral("Filter: ON"));
  }

  void aDisabledTopBarButtonSendsNothing() {
    CTopBarWnd bar;
    bar.resize(780, 120);
    bar.show();
    QSignalSpy commands(&bar, &CTopBarWnd::Command);
    QTest::mouseClick(bar.Button(CTopBarWnd::kCommandSave), Qt::LeftButton);
    QCOMPARE(commands.count(), 0);
    // The enabled button proves that the spy is connected, so the zero above is not an empty
    // result.
    QTest::mouseClick(bar.Button(CTopBarWnd::kCommandHelp), Qt::LeftButton);
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands[0][0].toInt(), CTopBarWnd::kCommandHelp);
  }

  void helpWithoutAHelpFileSaysSo() {
    uitest::MessageRecorder boxes;
    CRecoveryMainDlg window;
    window.show();
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QVERIFY(boxes.Boxes()[0].text.contains(QStringLiteral("help.chm")));
  }

  void aboutShowsTheBuildsVersion() {
    CAboutDlg about;
    QStringList texts;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
      // Labels without text are skipped, so the comparison demands exactly one label with text.
      if (!label->text().isEmpty()) texts << label->text();
    }
    QCOMPARE(texts, QStringList{QStringLiteral("Orvane V" ORVANE_VERSION_TEXT)});
    // Pins the literal version: a change of ORVANE_VERSION_TEXT fails here until this string is
    // changed too.
    QCOMPARE(texts, QStringList{QStringLiteral("Orvane V2.1.1")});
  }
};

QTEST_MAIN(MainWindowShellTest)
#include "MainWindowShellTest.moc"
