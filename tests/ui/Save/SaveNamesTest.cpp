// Names saving gives: numbered names formed as "%s%s%s(%d)%s" and "%s(%d)", and names
// cut to 255 bytes keeping the extension and whole UTF-8 characters.
#include <QtTest>
#include <string>

#include "ui/Save/SaveNames.h"

namespace {

// Checks the names and paths saving gives to files and folders, purely as strings: nothing is
// created on disk. Numbering, cutting to length and replacing unsafe characters each have their
// own test, and the cutting test feeds its result back into the numbering functions, because a
// number added to a name already at the limit must not push it over.
bool IsValidUtf8(const std::string& s) {
  // Decoding turns a broken sequence into the replacement character, so encoding it again gives
  // different bytes. A three-byte character cut to two bytes fails this way.
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUtf8() ==
         QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// n counts pieces, not bytes: 100 pieces of a three-byte character make 300 bytes.
std::string Repeat(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

}  // namespace

class SaveNamesTest : public QObject {
  Q_OBJECT

 private slots:
  void numberedNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("folder");
    QTest::newRow("photo") << "/out/photo.jpg" << 3 << "/out/photo(3).jpg" << "/out/photo.jpg(3)";
    QTest::newRow("no extension") << "/out/Docs" << 2 << "/out/Docs(2)" << "/out/Docs(2)";
    QTest::newRow("two dots") << "/out/a.tar.gz" << 1 << "/out/a.tar(1).gz" << "/out/a.tar.gz(1)";
    // The only dot belongs to the folder, so the file has no extension and the number goes at the
    // end.
    QTest::newRow("dot in folder") << "/out.d/readme" << 99 << "/out.d/readme(99)" << "/out.d/readme(99)";
    QTest::newRow("leading dot") << "/out/.profile" << 1 << "/out/(1).profile" << "/out/.profile(1)";
    // Percent signs in a path must come through as plain text, never be read as format directives.
    QTest::newRow("percent") << "/o%d/%s.txt" << 4 << "/o%d/%s(4).txt" << "/o%d/%s.txt(4)";
  }
  void numberedNames() {
    QFETCH(QString, path);
    QFETCH(int, n);
    QFETCH(QString, file);
    QFETCH(QString, folder);
    QCOMPARE(QString::fromStdString(MakeNumberedFileName(path.toStdString(), n)), file);
    QCOMPARE(QString::fromStdString(MakeNumberedFolderName(path.toStdString(), n)), folder);
  }

  void longNamesAreCutKeepingExtensionAndCharacters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    // 300 bytes of ASCII; 100 three-byte characters; 100 four-byte characters; a name
    // whose "extension" is most of it (cut as a whole).
    QTest::newRow("ascii") << QString::fromStdString(Repeat("a", 296) + ".jpg") << ".jpg";
    // The extension takes 4 of the 255 bytes, leaving 251; 83 whole characters fill 249, so the
    // cut name has 253 bytes.
    QTest::newRow("three-byte") << QString::fromStdString(Repeat("\xE6\x97\xA5", 100) + ".txt") << ".txt";
    QTest::newRow("four-byte") << QString::fromStdString(Repeat("\xF0\x9F\x93\xB7", 80) + ".jpeg") << ".jpeg";
    // The expected extension is empty because the part after the dot is itself too long to keep;
    // the name is then cut simply from its end.
    QTest::newRow("huge extension") << QString::fromStdString("x." + Repeat("\xC3\xA9", 200)) << "";
  }
  void longNamesAreCutKeepingExtensionAndCharacters() {
    QFETCH(QString, name);
    QFETCH(QString, extension);
    const std::string cut = LimitFileName(name.toStdString());
    QVERIFY(cut.size() <= kMaxNameBytes);
    // A UTF-8 character has at most four bytes, so keeping characters whole may waste up to three
    // bytes; losing more means too much was cut.
    QVERIFY(cut.size() > kMaxNameBytes - 4);
    QVERIFY(IsValidUtf8(cut));
    QVERIFY(QString::fromStdString(cut).endsWith(extension));
    // Apart from the extension, the cut name must be an unchanged beginning of the original.
    QVERIFY(name.toStdString().compare(0, cut.size() - extension.toStdString().size(), cut, 0,
                                       cut.size() - extension.toStdString().size()) == 0);
    // Numbered, the name still fits and keeps its number and extension.
    const std::string numbered = MakeNumberedFileName("/out/" + cut, 99);
    // Drops the five bytes of "/out/", since the limit applies to the last component alone.
    const std::string component = numbered.substr(5);
    QVERIFY(component.size() <= kMaxNameBytes);
    QVERIFY(IsValidUtf8(component));
    // "(99)" adds four bytes, so a 253-byte name has to lose more of its stem, not its number or
    // extension.
    QVERIFY(QString::fromStdString(component).endsWith(QStringLiteral("(99)") + extension));
    const std::string folder = MakeNumberedFolderName("/out/" + cut, 99).substr(5);
    QVERIFY(folder.size() <= kMaxNameBytes);
    QVERIFY(IsValidUtf8(folder));
  }

  void shortNamesAndWholePathsStayAsTheyAre() {
    QCOMPARE(LimitFileName("photo.jpg"), std::string("photo.jpg"));
    QCOMPARE(LimitFileName(Repeat("b", 255)), Repeat("b", 255));
    // A path far longer than 260 characters is kept whole; only its last component
    // is measured.
    const std::string deep = Repeat("/folder-with-a-long-name", 40);
    // The folder part alone is 40 * 24 = 960 bytes here.
    QCOMPARE(MakeSaveTargetPath(deep, "file.txt"), deep + "/file.txt");
    QCOMPARE(MakeNumberedFileName(deep + "/file.txt", 7), deep + "/file(7).txt");
  }

  void namesFromTheDiscStayInsideTheFolder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dot dot") << ".." << "/out/__";
    QTest::newRow("dot") << "." << "/out/_";
    QTest::newRow("empty") << "" << "/out/_";
    // Dots within a longer name are harmless once the slashes are replaced, so only a name that is
    // wholly "." or ".." has its dots changed.
    QTest::newRow("slash") << "a/../../b" << "/out/a_.._.._b";
    QTest::newRow("absolute") << "/etc/passwd" << "/out/_etc_passwd";
    QTest::newRow("backslash") << "..\\x" << "/out/.._x";
  }
  void namesFromTheDiscStayInsideTheFolder() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Held in a variable so that the pointer from c_str() stays valid during the call.
    const std::string utf8 = name.toStdString();
    QCOMPARE(QString::fromStdString(MakeSaveTargetPath("/out", utf8.c_str())), expected);
  }
};

QTEST_MAIN(SaveNamesTest)
#include "SaveNamesTest.moc"
