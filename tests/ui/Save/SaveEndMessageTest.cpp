// The message that ends a save, word for word: the one every whole save always had, the
// list of files written with zeros where the disc could not be read (alone, after the
// failures, after a full disk, after a cancel), and both lists cut at the same length.
#include <QtTest>

#include "ui/Dialogs/MessageBox.h"
#include "ui/Save/SaveEndMessage.h"

namespace {

// Builds save outcomes by hand and checks the text and icon MakeSaveEndMessage gives for them,
// with no disc or dialog involved. One table holds whole messages and is compared character by
// character. A second test generates long lists, of failures or of files with zeros, and looks
// only at where the list stops and how it ends. Both go through Outcome, which fixes the folder
// and the counts, so cases differ only in their lists and flags.
struct Case {
  const char* name;
  SaveOutcome outcome;
  const char* text;
  int type;
};

// These stay above kCases because objects in one source file are initialised from top to bottom,
// and the table copies them while it is being built.
const SaveFailure kDenied{"/out/Notes/x.txt", 5};
const SavedWithZeros kBigIso{"/out/Track01/D(ISO9660)/BIG.BIN", 8192};
const SavedWithZeros kBigJoliet{"/out/Track01/D(Joliet)/big.bin", 3 << 20};

// 5 files are selected and 3 saved in each outcome, as "3 of the 5 selected files" in the
// full-disk text shows. A number heading a list, such as "2 of them", therefore has to come from
// that list's length.
SaveOutcome Outcome(std::vector<SaveFailure> failures, std::vector<SavedWithZeros> zeros, bool finished,
                    bool diskFull = false) {
  return {"/out", 5, 3, std::move(failures), std::move(zeros), diskFull, finished};
}

// With a full disk, the failure with error 112 is named in the opening sentence and not under a
// "could not be saved" list.
const Case kCases[] = {
    {"every file saved whole", Outcome({}, {}, true), "OK! The selected files have been saved to '/out'.",
     mb::kIconInformation},
    {"cancelled, nothing to tell", Outcome({}, {}, false), "", 0},
    {"failures only", Outcome({kDenied}, {}, true),
     "1 of the selected files could not be saved to '/out':\n\n/out/Notes/x.txt (access denied)", mb::kIconWarning},
    {"every file saved, two with zeros", Outcome({}, {kBigIso, kBigJoliet}, true),
     "The selected files have been saved to '/out', but 2 of them could not be read whole from the disc and hold "
     "zeros where it failed:\n\n/out/Track01/D(ISO9660)/BIG.BIN (8.00KB of zeros)\n"
     "/out/Track01/D(Joliet)/big.bin (3.00MB of zeros)",
     mb::kIconWarning},
    {"failures, then files with zeros", Outcome({kDenied}, {kBigIso}, true),
     "1 of the selected files could not be saved to '/out':\n\n/out/Notes/x.txt (access denied)\n\n"
     "1 of the saved files could not be read whole from the disc and hold zeros where it failed:\n\n"
     "/out/Track01/D(ISO9660)/BIG.BIN (8.00KB of zeros)",
     mb::kIconWarning},
    {"a full disk, then files with zeros", Outcome({{"/out/y.bin", 112}}, {kBigIso}, false, true),
     "The disk is full: '/out/y.bin' could not be saved, and saving has stopped.\n3 of the 5 selected files were "
     "saved to '/out'.\n\n1 of the saved files could not be read whole from the disc and hold zeros where it "
     "failed:\n\n/out/Track01/D(ISO9660)/BIG.BIN (8.00KB of zeros)",
     mb::kIconError},
    {"cancelled after a file with zeros", Outcome({}, {kBigIso}, false),
     "1 of the saved files could not be read whole from the disc and hold zeros where it failed:\n\n"
     "/out/Track01/D(ISO9660)/BIG.BIN (8.00KB of zeros)",
     mb::kIconWarning},
};

}  // namespace

class SaveEndMessageTest : public QObject {
  Q_OBJECT

 private slots:
  void eachOutcomeHasItsMessage() {
    for (const Case& c : kCases) {
      const SaveEndMessage message = MakeSaveEndMessage(c.outcome);
      QVERIFY2(message.text == QString::fromUtf8(c.text), qPrintable(QStringLiteral("%1:\n%2").arg(c.name, message.text)));
      // Only the icon bits are compared; a difference in the other bits of type passes unnoticed.
      QVERIFY2((message.type & mb::kIconMask) == c.type, c.name);
    }
  }

  void longListsAreCutAlike_data() {
    QTest::addColumn<bool>("zeros");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("more");
    for (bool zeros : {false, true}) {
      const char* kind = zeros ? "with zeros" : "failed";
      // Exactly 40 files is the boundary: all are listed and no closing line follows. One more
      // file gives "1 more", and 300 files leave 300 - 40 = 260.
      QTest::addRow("40 %s", kind) << zeros << 40 << 40 << QString();
      QTest::addRow("41 %s", kind) << zeros << 41 << 40 << QStringLiteral("\n... and 1 more");
      QTest::addRow("300 %s", kind) << zeros << 300 << 40 << QStringLiteral("\n... and 260 more");
    }
  }

  void longListsAreCutAlike() {
    QFETCH(bool, zeros);
    QFETCH(int, files);
    QFETCH(int, listed);
    QFETCH(QString, more);
    std::vector<SaveFailure> failures;
    std::vector<SavedWithZeros> withZeros;
    for (int i = 0; i < files; ++i) {
      const std::string path = "/out/file" + std::to_string(i);
      if (zeros) {
        withZeros.push_back({path, 2048});
      } else {
        failures.push_back({path, 5});
      }
    }
    const QString text = MakeSaveEndMessage(Outcome(failures, withZeros, true)).text;
    const QString line = zeros ? QStringLiteral(" (2.00KB of zeros)") : QStringLiteral(" (access denied)");
    // Each listed file carries this suffix once, so counting it counts the listed lines without
    // depending on the heading.
    QCOMPARE(text.count(line), listed);
    // Files are numbered from 0, so the last of 40 listed is file39.
    QVERIFY(text.contains(QStringLiteral("/out/file%1%2").arg(listed - 1).arg(line)));
    // The space after the number matches file40 as a whole name, not as the start of a longer
    // number.
    QVERIFY(!text.contains(QStringLiteral("/out/file%1 ").arg(listed)));
    if (more.isEmpty()) {
      QVERIFY(!text.contains(QStringLiteral("more")));
    } else {
      QVERIFY(text.endsWith(more));
    }
  }
};

QTEST_MAIN(SaveEndMessageTest)
#include "SaveEndMessageTest.moc"
