// The program's string table as the windows rely on it: every id the user interface
// names has a text, no two names share a number, the program's own ids stay in their
// range and hide none of the engine's texts, and the filter dialog's lists are filled
// from the table in their order.
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <climits>
#include <map>

#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "ui/App/UiObjects.h"
#include "ui/Filter/AdvancedFilterDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace {

QString SourcePath(const QString& relative) { return QStringLiteral(ORVANE_SOURCE_DIR "/") + relative; }

QString ReadSource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

// Every "constexpr int kIdsName = number;" of the ui's id header, by name.
std::map<QString, int> DeclaredIds() {
  std::map<QString, int> ids;
  static const QRegularExpression kDeclaration(QStringLiteral(R"(constexpr\s+int\s+(kIds\w+)\s*=\s*(\d+)\s*;)"));
  const QString header = ReadSource(SourcePath(QStringLiteral("ui/Strings/StringIds.h")));
  for (const QRegularExpressionMatch& m : kDeclaration.globalMatch(header)) {
    ids[m.captured(1)] = m.captured(2).toInt();
  }
  return ids;
}

// What the sources below ui/ ask the table for: the kIds names they mention (file and
// name), and ids written as bare numbers in a lookup.
struct UiUses {
  std::vector<std::pair<QString, QString>> names;
  std::vector<std::pair<QString, int>> numbers;
};

UiUses UsesInUiSources() {
  UiUses uses;
  static const QRegularExpression kName(QStringLiteral(R"(\bkIds\w+)"));
  static const QRegularExpression kNumber(
      QStringLiteral(R"(\b(?:UiString|UiPathString|LoadProgramString|ShowMessage|ShowMessageId)\(\s*(?:\w+\s*,\s*)?(\d+)\b)"));
  QDirIterator it(SourcePath(QStringLiteral("ui")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(QStringLiteral("/Strings/StringIds.h"))) continue;  // the declarations, checked apart
    const QString text = ReadSource(path);
    for (const QRegularExpressionMatch& m : kName.globalMatch(text)) uses.names.emplace_back(path, m.captured(0));
    for (const QRegularExpressionMatch& m : kNumber.globalMatch(text)) {
      uses.numbers.emplace_back(path, m.captured(1).toInt());
    }
  }
  return uses;
}

}  // namespace

class ProgramStringsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { UiObjects::Create(); }
  void cleanupTestCase() { UiObjects::Destroy(); }

  void everyIdTheUiNamesHasAText() {
    const std::map<QString, int> declared = DeclaredIds();
    QVERIFY2(declared.size() > 100, "the id header could not be read");
    const UiUses uses = UsesInUiSources();
    QVERIFY(!uses.names.empty());
    QStringList faults;
    for (const auto& [file, name] : uses.names) {
      const auto found = declared.find(name);
      if (found == declared.end()) {
        faults << QStringLiteral("%1: %2 is not an id of StringIds.h").arg(file, name);
      } else if (*LoadProgramString(found->second) == '\0') {
        faults << QStringLiteral("%1: %2 (%3) has no text").arg(file, name).arg(found->second);
      }
    }
    for (const auto& [file, id] : uses.numbers) {
      if (*LoadProgramString(id) == '\0') faults << QStringLiteral("%1: id %2 has no text").arg(file).arg(id);
    }
    // Declared but not (yet) used ids must resolve as well: a window may take them up.
    for (const auto& [name, id] : declared) {
      if (*LoadProgramString(id) == '\0') faults << QStringLiteral("StringIds.h: %1 (%2) has no text").arg(name).arg(id);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void idsAreDistinctAndKeepToTheirRanges() {
    const std::map<QString, int> declared = DeclaredIds();
    QVERIFY(!declared.empty());
    std::map<int, QString> byNumber;
    QStringList faults;
    for (const auto& [name, id] : declared) {
      const auto [it, fresh] = byNumber.emplace(id, name);
      if (!fresh) faults << QStringLiteral("%1 and %2 share %3").arg(it->second, name).arg(id);
      if (id > kLastProgramStringId) faults << QStringLiteral("%1 (%2) lies above the program's range").arg(name).arg(id);
      // A window id that is also an engine id would hide the engine's text.
      if (*LoadEngineString(id) != '\0') faults << QStringLiteral("%1 (%2) hides an engine text").arg(name).arg(id);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
  }

  void theEngineTextsAndUnknownIdsGoThroughTheSameLookup() {
    const struct {
      int id;
      const char* text;
    } cases[] = {
        {kStrLostFiles, "Lost Files"},
        {kStrMyDevice, "My Device"},
        {kStrUnidentified, "Unidentified"},
        {kIdsAppName, "Orvane"},
        {kIdsResumeFolder, "%s\\ResumeRecovery"},
        {0, ""},
        {-1, ""},
        {kLastProgramStringId, ""},
        {INT_MAX, ""},
    };
    for (const auto& c : cases) QCOMPARE(QString::fromUtf8(LoadProgramString(c.id)), QString::fromUtf8(c.text));
    QCOMPARE(UiPathString(kIdsResumeFolder), QStringLiteral("%s/ResumeRecovery"));
  }

  void theFilterDialogListsItsPresetsAndDateKindFromTheTable() {
    CAdvancedFilterDlg dialog;
    QComboBox* patterns = dialog.PatternBox();
    QStringList shown;
    for (int i = 0; i < patterns->count(); ++i) shown << patterns->itemText(i);
    const QStringList expected = {
        QStringLiteral("*.doc,*.xls,*.ppt,*.pub"), QStringLiteral("*.zip,*.rar,*.cab"),
        QStringLiteral("*.mp3,*.wav,*.avi,*.mpg"), QStringLiteral("*.jpg,*.gif,*.png,*.psd,*.tif"),
        QStringLiteral("*.pdf,*.swf"),
    };
    QCOMPARE(shown, expected);
    QCOMPARE(shown, QStringList({UiString(kIdsPatternsOffice), UiString(kIdsPatternsArchives),
                                 UiString(kIdsPatternsMedia), UiString(kIdsPatternsPictures),
                                 UiString(kIdsPatternsPdfFlash)}));
    QComboBox* dateKind = nullptr;
    for (QComboBox* box : dialog.findChildren<QComboBox*>()) {
      if (box != patterns) dateKind = box;
    }
    QVERIFY(dateKind);
    QCOMPARE(dateKind->count(), 1);
    QCOMPARE(dateKind->itemText(0), QStringLiteral("Modified"));
    QCOMPARE(dateKind->itemText(0), UiString(kIdsDateModified));
  }
};

QTEST_MAIN(ProgramStringsTest)
#include "ProgramStringsTest.moc"
