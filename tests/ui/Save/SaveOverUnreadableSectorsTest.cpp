// Saving from a disc whose drive refuses a few sectors of one large file, and the last
// sector of a file of 40 sectors and 77 bytes: each file is written with zeros there,
// and the message at the end of the save names it, in every tree that lists it, with
// how many of its own bytes are zeros (of the last sector only the file's 77), and
// names no other file. A save that does not touch the damage ends with the message it
// always had. The disc is an ISO made by genisoimage in an emulated drive with a
// ddrescue mapfile, listed by a Quick Scan and by a Full Scan.
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "support/UiTestSupport.h"
#include "ui/App/UiObjects.h"
#include "ui/Context/RecoveryContext.h"
#include "ui/Save/SavingFileDlg.h"
#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace fs = std::filesystem;
using uitest::FindNode;
using Bytes = std::vector<u8>;

namespace {

constexpr u32 kSector = 2048;
constexpr u64 kBadSectors = 4;

// A saved file's name as recorded: ISO9660 names may be upper case.
bool IsNamed(const fs::path& path, const char* name) {
  return QString::fromStdString(path.filename().string()).compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

}  // namespace

class SaveOverUnreadableSectorsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!testsupport::HaveTools({"genisoimage"})) UITEST_SKIP_WITHOUT_TOOLS("needs genisoimage");
    m_pScratch = std::make_unique<uitest::WritableScratch>();
    const fs::path source = m_Work.path() / "source";
    fs::create_directories(source / "Notes");
    m_Sources["big.bin"] = testsupport::PatternBytes(3 << 20, 5);
    m_Sources["photo.bin"] = testsupport::PatternBytes(40 * kSector + 77, 6);
    m_Sources["a.txt"] = Bytes{'F', 'i', 'r', 's', 't', '\n'};
    m_Sources["b.txt"] = Bytes{'S', 'e', 'c', 'o', 'n', 'd', '\n'};
    for (const auto& [name, bytes] : m_Sources) {
      testsupport::WriteWholeFile(source / (name.ends_with(".txt") ? "Notes/" + name : name), bytes);
    }
    m_Iso = m_Work.path() / "damaged.iso";
    QCOMPARE(testsupport::RunCommand("genisoimage -quiet -R -J -V ZEROS -o '" + m_Iso.string() + "' '" +
                                     source.string() + "' >/dev/null 2>&1"),
             0);
    const Bytes image = testsupport::ReadWholeFile(m_Iso);
    const u64 bigStart = uitest::FindSector(image, m_Sources["big.bin"]);
    const u64 photoStart = uitest::FindSector(image, m_Sources["photo.bin"]);
    QVERIFY(bigStart > 0 && photoStart > 0);
    // Four sectors in the middle of the large file, and the photo's last.
    std::vector<testsupport::BadSectors> bad{{bigStart + 700, kBadSectors}, {photoStart + 40, 1}};
    std::sort(bad.begin(), bad.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    testsupport::WriteWholeFile(m_Iso.string() + ".map", testsupport::DdrescueMapText(image.size(), bad));
    m_AsRead = m_Sources;
    std::fill_n(m_AsRead["big.bin"].begin() + 700 * kSector, kBadSectors * kSector, 0);
    std::fill_n(m_AsRead["photo.bin"].begin() + 40 * kSector, 77, 0);
  }

  void cleanupTestCase() {
    uitest::ForgetScans(GetRecoveryContext());
    UiObjects::Destroy();
    m_pScratch.reset();
  }

  void scans_data() {
    QTest::addColumn<bool>("fullScan");
    QTest::newRow("Quick Scan") << false;
    QTest::newRow("Full Scan") << true;
  }

  void theMessageNamesTheFileWrittenWithZeros_data() { scans_data(); }

  // Every file is checked: each copy of the large file is written with zeros where the
  // drive refused it and named with 8.00KB of zeros, each copy of the photo with 77B;
  // every other file is whole and not named.
  void theMessageNamesTheFileWrittenWithZeros() {
    QFETCH(bool, fullScan);
    uitest::EmulatedDrive drive(0, m_Iso.string());
    KFileTree* tree = Scan(fullScan);
    QVERIFY(tree);
    tree->SetCheck(tree->GetRoot(), kCheckChecked);
    const fs::path out = m_Work.path() / (fullScan ? "full" : "quick");
    fs::create_directories(out);
    uitest::MessageRecorder boxes;
    CSavingFileDlg dialog;
    dialog.SetDestinationFolder(out.string());
    QCOMPARE(dialog.Run(), 1);
    QVERIFY(dialog.GetFailures().empty());

    // Every file is what the damaged disc gives: the large file and the photo with zeros.
    const std::map<std::string, u64> zeros{{"big.bin", kBadSectors * kSector}, {"photo.bin", 77}};
    std::map<std::string, u64> withZeros;
    for (const auto& [path, bytes] : uitest::FilesBelow(out)) {
      for (const auto& [name, asRead] : m_AsRead) {
        if (!IsNamed(path, name.c_str())) continue;
        QVERIFY2(bytes == asRead, path.c_str());
        if (zeros.count(name)) withZeros[path] = zeros.at(name);
      }
    }
    QCOMPARE(withZeros.size(), size_t{4});  // each file in the ISO9660 tree and the Joliet one
    std::map<std::string, u64> named;
    for (const SavedWithZeros& file : dialog.GetSavedWithZeros()) named[file.path] = file.bytes;
    QCOMPARE(named, withZeros);

    QCOMPARE(boxes.Boxes().size(), size_t{1});
    const QString text = boxes.Boxes()[0].text;
    qInfo("%s", qPrintable(text));
    QCOMPARE(boxes.Boxes()[0].type & mb::kIconMask, mb::kIconWarning);
    QVERIFY(text.startsWith(UiString(kIdsSavedWithZeros).arg(QString::fromStdString(out.string())).arg(named.size())));
    for (const auto& [path, bytes] : named) {
      const QString amount = bytes == 77 ? QStringLiteral("77B") : QStringLiteral("8.00KB");
      QVERIFY2(text.contains(QString::fromStdString(path) + QStringLiteral(" (%1 of zeros)").arg(amount)), path.c_str());
    }
    // One line per named file after the heading and its blank line.
    QCOMPARE(text.count(QLatin1Char('\n')), int(named.size()) + 1);
  }

  void aSaveThatMissesTheDamageSaysWhatItAlwaysSaid_data() { scans_data(); }

  // The large file and the photo unchecked: the message is the one every save without
  // damage ends with, word for word.
  void aSaveThatMissesTheDamageSaysWhatItAlwaysSaid() {
    QFETCH(bool, fullScan);
    uitest::EmulatedDrive drive(0, m_Iso.string());
    KFileTree* tree = Scan(fullScan);
    QVERIFY(tree);
    tree->SetCheck(tree->GetRoot(), kCheckChecked);
    int unchecked = 0;
    while (TreeNode* big = FindChecked(tree->GetRoot())) {
      tree->SetCheck(big, kCheckUnchecked);
      ++unchecked;
    }
    QVERIFY(unchecked > 0);
    const fs::path out = m_Work.path() / (fullScan ? "full-whole" : "quick-whole");
    fs::create_directories(out);
    uitest::MessageRecorder boxes;
    CSavingFileDlg dialog;
    dialog.SetDestinationFolder(out.string());
    QCOMPARE(dialog.Run(), 1);
    QVERIFY(dialog.GetSavedCount() > 0);
    QVERIFY(dialog.GetSavedWithZeros().empty());
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(boxes.Boxes()[0].text,
             QStringLiteral("OK! The selected files have been saved to '%1'.").arg(QString::fromStdString(out.string())));
    QCOMPARE(boxes.Boxes()[0].type & mb::kIconMask, mb::kIconInformation);
  }

 private:
  // The damaged disc in drive 0 listed by a scan; the shown tree.
  KFileTree* Scan(bool fullScan) {
    CRecoveryContext& context = GetRecoveryContext();
    if (!uitest::SelectFirstDrive(context)) return nullptr;
    if (!(fullScan ? uitest::FullScan(context) : uitest::QuickScan(context))) return nullptr;
    return context.GetShownTree();
  }

  // A checked node of a damaged file; null when none is left.
  static TreeNode* FindChecked(TreeNode* node) {
    for (TreeNode* child = KFileTree::FirstChild(node); child; child = KFileTree::NextSibling(child)) {
      if (child->node && child->checkState == kCheckChecked &&
          (IsNamed(child->node->name, "big.bin") || IsNamed(child->node->name, "photo.bin"))) {
        return child;
      }
      if (TreeNode* found = FindChecked(child)) return found;
    }
    return nullptr;
  }

  testsupport::ScratchDir m_Work;
  std::unique_ptr<uitest::WritableScratch> m_pScratch;
  fs::path m_Iso;
  std::map<std::string, Bytes> m_Sources;
  std::map<std::string, Bytes> m_AsRead;  // the files as the damaged disc gives them
};

QTEST_MAIN(SaveOverUnreadableSectorsTest)
#include "SaveOverUnreadableSectorsTest.moc"
