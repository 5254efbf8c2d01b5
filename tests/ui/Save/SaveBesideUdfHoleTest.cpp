// Saving from a UDF disc with a file of three runs of 4 KiB whose middle run is a hole
// (an extent of type 2, or of type 1 whose own blocks the drive refuses), and whose
// last run's first sector the drive refuses: the file is written with zeros in both,
// and the message at the end of the save names it with the refused sector's 2.00KB of
// zeros only, for a hole's zeros are the file's own bytes. The disc is made by the
// fixture generator (--hole) and read in an emulated drive with a ddrescue mapfile,
// listed by a Quick Scan and by a Full Scan, and saved so again from the scan's result
// written to a scan-result file and loaded.
#include <QStringList>
#include <QtTest>
#include <filesystem>
#include <map>

#include "Kernel/FileTree/FileTree.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Save/SavingFileDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

namespace {

constexpr u64 kSector = 2048;
constexpr u64 kRun = 4096;

// "path: bytes" for each file, to compare and show.
QStringList Listed(const std::map<std::string, u64>& files) {
  QStringList lines;
  for (const auto& [path, bytes] : files) lines << QStringLiteral("%1: %2").arg(QString::fromStdString(path)).arg(bytes);
  return lines;
}

}  // namespace

class SaveBesideUdfHoleTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    const fs::path source = m_Work.path() / "source";
    fs::create_directories(source / "Sparse");
    m_Sources["twelve.bin"] = testsupport::PatternBytes(3 * kRun, 6);
    m_Sources["notes.txt"] = testsupport::PatternBytes(5000, 7);
    testsupport::WriteWholeFile(source / "Sparse" / "twelve.bin", m_Sources["twelve.bin"]);
    testsupport::WriteWholeFile(source / "notes.txt", m_Sources["notes.txt"]);
    for (int type : {1, 2}) {
      const fs::path image = m_Work.path() / ("hole" + std::to_string(type) + ".img");
      QCOMPARE(testsupport::RunCommand("python3 '" + testsupport::FixturePath("make_udf_image.py").string() + "' '" +
                                       source.string() + "' '" + image.string() +
                                       "' --vat none --max-extent 4096 --hole Sparse/twelve.bin:1:" +
                                       std::to_string(type)),
               0);
      const std::vector<testsupport::ManifestLine> manifest = testsupport::ReadManifest(image);
      const std::vector<u64> data = testsupport::ManifestSectors(manifest, "data", "Sparse/twelve.bin");
      QCOMPARE(data.size(), size_t{4});
      std::vector<testsupport::BadSectors> bad;
      for (u64 sector : testsupport::ManifestSectors(manifest, "hole", "Sparse/twelve.bin")) bad.push_back({sector, 1});
      QCOMPARE(bad.size(), type == 1 ? size_t{2} : size_t{0});
      bad.push_back({data[2], 1});
      testsupport::WriteWholeFile(image.string() + ".map",
                                  testsupport::DdrescueMapText(fs::file_size(image), bad));
      m_Images[type] = image;
    }
    m_AsRead = m_Sources;
    std::fill_n(m_AsRead["twelve.bin"].begin() + kRun, kRun + kSector, 0);
  }

  void cleanupTestCase() {
    uitest::ForgetScans(GetRecoveryContext());
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void theMessageNamesOnlyTheUnreadableBytes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("fullScan");
    QTest::addColumn<bool>("reloaded");
    for (int type : {1, 2}) {
      for (bool reloaded : {false, true}) {
        const char* how = reloaded ? ", from its scan result" : "";
        QTest::addRow("type %d, Quick Scan%s", type, how) << type << false << reloaded;
        QTest::addRow("type %d, Full Scan%s", type, how) << type << true << reloaded;
      }
    }
  }

  void theMessageNamesOnlyTheUnreadableBytes() {
    QFETCH(int, type);
    QFETCH(bool, fullScan);
    QFETCH(bool, reloaded);
    uitest::EmulatedDrive drive(0, m_Images.at(type).string());
    CRecoveryContext& context = GetRecoveryContext();
    QVERIFY(uitest::SelectFirstDrive(context));
    QVERIFY(fullScan ? uitest::FullScan(context) : uitest::QuickScan(context));
    const std::string name = "out" + std::to_string(type) + (fullScan ? "full" : "quick") + (reloaded ? "loaded" : "");
    if (reloaded) {
      // The scan saved to a scan-result file and loaded in its place.
      const fs::path result = m_Work.path() / (name + ".RRS");
      QCOMPARE(context.SaveScanResult(result.string()), 1);
      context.GetFileSystemFactory().DestroyAll();
      context.ClearTrees();
      QCOMPARE(context.LoadScanResult(result.string()), 1);
    }
    KFileTree* tree = context.GetShownTree();
    QVERIFY(tree);
    tree->SetCheck(tree->GetRoot(), kCheckChecked);
    const fs::path out = m_Work.path() / name;
    fs::create_directories(out);
    uitest::MessageRecorder boxes;
    CSavingFileDlg dialog;
    dialog.SetDestinationFolder(out.string());
    QCOMPARE(dialog.Run(), 1);
    QVERIFY(dialog.GetFailures().empty());

    std::map<std::string, u64> withZeros;
    std::map<std::string, int> copies;
    for (const auto& [path, bytes] : uitest::FilesBelow(out)) {
      const std::string name = fs::path(path).filename().string();
      QVERIFY2(m_AsRead.count(name), path.c_str());
      QVERIFY2(bytes == m_AsRead.at(name), path.c_str());
      ++copies[name];
      if (name == "twelve.bin") withZeros[path] = kSector;
    }
    QCOMPARE(copies.size(), m_Sources.size());
    std::map<std::string, u64> named;
    for (const SavedWithZeros& file : dialog.GetSavedWithZeros()) named[file.path] = file.bytes;
    QCOMPARE(Listed(named), Listed(withZeros));

    QCOMPARE(boxes.Boxes().size(), size_t{1});
    const QString text = boxes.Boxes()[0].text;
    qInfo("%s", qPrintable(text));
    QCOMPARE(boxes.Boxes()[0].type & mb::kIconMask, mb::kIconWarning);
    QVERIFY(text.startsWith(UiString(kIdsSavedWithZeros).arg(QString::fromStdString(out.string())).arg(named.size())));
    for (const auto& [path, bytes] : named) {
      QVERIFY2(text.contains(QString::fromStdString(path) + QStringLiteral(" (2.00KB of zeros)")), qPrintable(text));
    }
    QCOMPARE(text.count(QLatin1Char('\n')), int(named.size()) + 1);
  }

 private:
  testsupport::ScratchDir m_Work;
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  std::map<int, fs::path> m_Images;
  std::map<std::string, Bytes> m_Sources;
  std::map<std::string, Bytes> m_AsRead;  // the files as the damaged disc gives them
};

QTEST_MAIN(SaveBesideUdfHoleTest)
#include "SaveBesideUdfHoleTest.moc"
