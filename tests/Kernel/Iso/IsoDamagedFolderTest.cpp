// A folder of 160 files whose directory spans several sectors, on images made by
// genisoimage (ISO9660 + Joliet, and ISO9660 + Rock Ridge without Joliet), read
// through the emulated drive: its first sector unreadable (a ddrescue mapfile beside
// the image) or its own entry's date out of range. Quick Scan and Full Scan must list
// every file whose record lies in a readable sector, in that folder under its name,
// and write each out byte for byte. The same for the root, whose length the volume
// descriptor also gives; and what a failed read or a stale parent record costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Iso/IsoDate.h"
#include "Kernel/Iso/IsoTestImages.h"
#include "Kernel/Iso/IsoTrackReader.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using Bytes = std::vector<u8>;

constexpr int kFolderFiles = 160;
constexpr u32 kSector = 2048;

// Where the 160 files lie: in the folder "Many", or at the root of the disc.
enum class Layout { kInFolder, kAtRoot };

// The 160 files, named as a scanner names its pages, and a file beside their folder.
testsupport::NamedFiles WriteSource(const fs::path& root, Layout layout) {
  if (layout == Layout::kInFolder) testsupport::WriteWholeFile(root / "README.TXT", std::string("beside the folder\n"));
  return testsupport::WriteNamedFiles(layout == Layout::kInFolder ? root / "Many" : root, "Scanned page %03d.tif",
                                      kFolderFiles);
}

u32 Le32(const Bytes& bytes, size_t at) { return ReadLe32(&bytes[at]); }

// One hierarchy of an image: its reader and volume descriptor's types, how it spells
// the folder (empty: the files lie at the root), and where the files' directory lies.
struct Hierarchy {
  int readerType;
  u8 descriptorType;
  std::string folderName;
  Bytes folderIdentifier;
  u32 extent = 0;
  u32 size = 0;
};

// Walks the records of a directory's sectors as ECMA-119 lays them out; visit gets
// each record's offset in the image.
template <typename Visit>
void ForEachRecord(const Bytes& image, u32 extent, u32 size, Visit visit) {
  for (u32 s = 0; s < (size + kSector - 1) / kSector; ++s) {
    const size_t sector = (static_cast<size_t>(extent) + s) * kSector;
    for (size_t at = sector; at < sector + kSector && image[at] != 0; at += image[at]) visit(at);
  }
}

// Finds the files' directory: the root of the hierarchy's descriptor, or the folder
// its records name.
void Locate(const Bytes& image, Hierarchy* h) {
  for (u32 s = 16; s < 32; ++s) {
    const size_t vd = static_cast<size_t>(s) * kSector;
    if (image[vd] != h->descriptorType) continue;
    h->extent = Le32(image, vd + 156 + 2);
    h->size = Le32(image, vd + 156 + 10);
    if (h->folderName.empty()) return;
    ForEachRecord(image, h->extent, h->size, [&](size_t at) {
      const Bytes id(image.begin() + static_cast<std::ptrdiff_t>(at + 33),
                     image.begin() + static_cast<std::ptrdiff_t>(at + 33 + image[at + 32]));
      if (id != h->folderIdentifier) return;
      h->extent = Le32(image, at + 2);
      h->size = Le32(image, at + 10);
    });
    return;
  }
}

// The source names of the files whose records lie in one sector of a directory; the
// first sector's first two records are the directory's own entry and its parent's.
std::set<std::string> NamesRecordedIn(const Bytes& image, u32 sector, bool firstOfDirectory) {
  std::set<std::string> names;
  int record = 0;
  ForEachRecord(image, sector, kSector, [&](size_t at) {
    if (firstOfDirectory && record++ < 2) return;
    const size_t data = static_cast<size_t>(Le32(image, at + 2)) * kSector;
    names.insert(testsupport::NameInside(Bytes(image.begin() + static_cast<std::ptrdiff_t>(data),
                                  image.begin() + static_cast<std::ptrdiff_t>(data + 40))));
  });
  return names;
}

enum class ScanKind { kQuick, kFull };
// With its own entry's length 0 a directory is known to take only its first sector
// (where that entry lies): the records of its other sectors count as lost.
enum class Damage { kNone, kFirstSectorUnreadable, kOwnEntryDateOutOfRange, kOwnEntryLengthZero };

struct Case {
  const char* kind;  // of make-iso-image.sh: "joliet" (ISO9660 + Joliet), "rrip" (+ Rock Ridge only)
  ScanKind scan;
  Damage damage;
};

std::string CaseName(const Case& c) {
  const char* damage[] = {"Undamaged", "FirstSectorUnreadable", "OwnEntryDateOutOfRange", "OwnEntryLengthZero"};
  return std::string(c.kind) + (c.scan == ScanKind::kQuick ? "Quick" : "Full") + damage[static_cast<int>(c.damage)];
}

void PrintTo(const Case& c, std::ostream* out) { *out << CaseName(c); }

// The image of each kind and layout, made once for the test program; a test damages
// a copy.
const fs::path& SharedImage(const std::string& kind, Layout layout) {
  static ScratchDir folder;
  static std::map<std::pair<std::string, Layout>, fs::path> images;
  const auto key = std::make_pair(kind, layout);
  if (!images.count(key)) {
    const std::string name = kind + (layout == Layout::kInFolder ? "-folder" : "-root");
    WriteSource(folder / name, layout);
    images[key] = isotest::MakeImage(kind, folder / name, folder / (name + ".iso")) ? folder / (name + ".iso") : fs::path();
  }
  return images[key];
}

class IsoDamagedDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"genisoimage"})) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage missing");
  }

  // A copy of the shared image, its hierarchies located: ISO9660, and Joliet when the
  // kind has it.
  void Prepare(const std::string& kind, Layout layout) {
    const fs::path& made = SharedImage(kind, layout);
    ASSERT_FALSE(made.empty());
    fs::copy_file(made, image);
    source = WriteSource(scratch / "src", layout);
    bytes = ReadWholeFile(image);
    const bool inFolder = layout == Layout::kInFolder;
    hierarchies = {{kFileSystemIso9660, 1, inFolder ? "MANY" : "", {'M', 'A', 'N', 'Y'}}};
    if (kind == "joliet")
      hierarchies.push_back({kFileSystemJoliet, 2, inFolder ? "Many" : "", {0, 'M', 0, 'a', 0, 'n', 0, 'y'}});
    for (Hierarchy& h : hierarchies) {
      Locate(bytes, &h);
      ASSERT_GT(h.size, 2 * kSector) << h.readerType << ": the directory must span several sectors";
    }
  }

  // Damages the directory's first sector in every hierarchy and puts the image in the
  // emulated drive.
  void Damage(Damage damage) {
    std::vector<testsupport::BadSectors> bad;
    for (const Hierarchy& h : hierarchies) {
      if (damage == Damage::kFirstSectorUnreadable) {
        bad.push_back({h.extent, 1});
        lost[h.readerType] = NamesRecordedIn(bytes, h.extent, true);
        ASSERT_FALSE(lost[h.readerType].empty());
      }
      // Hour 24 in the date of the directory's own entry.
      if (damage == Damage::kOwnEntryDateOutOfRange) bytes[static_cast<size_t>(h.extent) * kSector + 18 + 3] = 24;
      if (damage == Damage::kOwnEntryLengthZero) {
        for (u32 s = 1; s < (h.size + kSector - 1) / kSector; ++s)
          lost[h.readerType].merge(NamesRecordedIn(bytes, h.extent + s, false));
        ASSERT_FALSE(lost[h.readerType].empty());
        isotest::PutBoth32(&bytes[static_cast<size_t>(h.extent) * kSector + 10], 0);
      }
    }
    testsupport::WriteWholeFile(image, bytes);
    disc.emplace(image, bad);
    ASSERT_TRUE(disc->IsOpen());
  }

  IFileSystem* QuickScan(const Hierarchy& h) {
    IFileSystem* reader = factory.CreateFileSystem(h.readerType);
    EXPECT_NE(reader, nullptr);
    if (!reader) return nullptr;
    reader->SetVolume(&disc->volume);
    EXPECT_EQ(reader->BuildFileList(1), 0);
    return reader;
  }

  // The Full Scan's reader rebuilds every hierarchy at once.
  IFileSystem* FullScan() {
    IFileSystem* reader = factory.CreateFileSystem(kFileSystemJoliet);
    EXPECT_NE(reader, nullptr);
    if (!reader) return nullptr;
    const kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(&disc->volume, {reader}, nullptr, 16);
    EXPECT_EQ(outcome.chunksSkipped, 0u);
    return reader;
  }

  // The source files whose records were not in a lost sector.
  std::set<std::string> Expected(const Hierarchy& h) {
    std::set<std::string> names;
    for (const auto& [name, content] : source) {
      if (!lost[h.readerType].count(name)) names.insert(name);
    }
    return names;
  }

  // The files of the hierarchy's folder in the reader's tree, by source name, each
  // written out and checked byte for byte; without a folder name the files are the
  // root's.
  std::set<std::string> FilesOfFolder(IFileSystem* reader, const Hierarchy& h) {
    std::set<std::string> found;
    if (!reader) return found;
    tree.Clear();
    EXPECT_EQ(reader->BuildTree(&tree), 0);
    const auto files = h.folderName.empty() ? testsupport::RecoverNamedFiles(tree.GetRoot(), source, out)
                                            : testsupport::RecoverNamedFolder(tree.GetRoot(), h.folderName, source, out);
    for (const auto& [name, shown] : files) {
      // Joliet keeps the source's names; ISO9660 has its own short forms of them.
      if (h.readerType == kFileSystemJoliet) {
        EXPECT_EQ(shown, name);
      }
      found.insert(name);
    }
    return found;
  }

  testsupport::EmptiedRegistry registry;
  ScratchDir scratch;
  fs::path image = scratch / "disc.iso";
  fs::path out = scratch / "out";
  Bytes bytes;
  testsupport::NamedFiles source;
  std::vector<Hierarchy> hierarchies;
  std::map<int, std::set<std::string>> lost;  // by reader type
  std::optional<testsupport::DiscInDrive> disc;
  KFileSystemFactory factory;
  KFileTree tree;
};

class IsoDamagedFolder : public IsoDamagedDirectory, public ::testing::WithParamInterface<Case> {};

TEST_P(IsoDamagedFolder, ListsEveryFileWhoseRecordCanBeRead) {
  const Case& c = GetParam();
  Prepare(c.kind, Layout::kInFolder);
  Damage(c.damage);
  IFileSystem* fullScan = c.scan == ScanKind::kFull ? FullScan() : nullptr;
  for (const Hierarchy& h : hierarchies) {
    SCOPED_TRACE(h.folderName);
    const std::set<std::string> found = FilesOfFolder(fullScan ? fullScan : QuickScan(h), h);
    const std::set<std::string> expected = Expected(h);
    EXPECT_EQ(found.size(), expected.size()) << "listed " << found.size() << " of " << kFolderFiles;
    EXPECT_TRUE(found == expected);
  }
}

// Both kinds of image, both scans, undamaged and with each damage.
std::vector<Case> EveryCase() {
  std::vector<Case> cases;
  for (const char* kind : {"joliet", "rrip"}) {
    for (ScanKind scan : {ScanKind::kQuick, ScanKind::kFull}) {
      for (Damage damage : {Damage::kNone, Damage::kFirstSectorUnreadable, Damage::kOwnEntryDateOutOfRange,
                            Damage::kOwnEntryLengthZero})
        cases.push_back({kind, scan, damage});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Images, IsoDamagedFolder, ::testing::ValuesIn(EveryCase()),
                         [](const testing::TestParamInfo<Case>& info) { return CaseName(info.param); });

// The root's own entry is lost with its first sector; its extent and length are also
// in the volume descriptor. The Full Scan makes each such root a "$Root%d" of its own,
// in the order of the descriptors (ISO9660's, then Joliet's).
class IsoDamagedRoot : public IsoDamagedDirectory,
                       public ::testing::WithParamInterface<std::tuple<const char*, ScanKind>> {};

TEST_P(IsoDamagedRoot, ListsTheReadableRestOfTheRoot) {
  const auto [kind, scan] = GetParam();
  Prepare(kind, Layout::kAtRoot);
  Damage(Damage::kFirstSectorUnreadable);
  IFileSystem* fullScan = scan == ScanKind::kFull ? FullScan() : nullptr;
  int roots = 0;
  for (Hierarchy& h : hierarchies) {
    SCOPED_TRACE(h.readerType);
    if (fullScan) h.folderName = "$Root" + std::to_string(++roots);
    const std::set<std::string> found = FilesOfFolder(fullScan ? fullScan : QuickScan(h), h);
    EXPECT_EQ(found.size(), Expected(h).size()) << "listed " << found.size() << " of " << kFolderFiles;
    EXPECT_TRUE(found == Expected(h));
  }
}

INSTANTIATE_TEST_SUITE_P(Images, IsoDamagedRoot,
                         ::testing::Combine(::testing::Values("joliet", "rrip"),
                                            ::testing::Values(ScanKind::kQuick, ScanKind::kFull)),
                         [](const testing::TestParamInfo<std::tuple<const char*, ScanKind>>& info) {
                           return std::string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) == ScanKind::kFull ? "Full" : "Quick");
                         });

// An unreadable primary descriptor costs the ISO9660 names only: the Joliet tree, whose
// own descriptor reads, is listed whole by the Quick Scan.
TEST_F(IsoDamagedDirectory, AnUnreadablePrimaryDescriptorLeavesTheJolietTree) {
  Prepare("joliet", Layout::kInFolder);
  testsupport::WriteWholeFile(image, bytes);
  disc.emplace(image, std::vector<testsupport::BadSectors>{{16, 1}});
  ASSERT_TRUE(disc->IsOpen());
  IFileSystem* iso9660 = factory.CreateFileSystem(kFileSystemIso9660);
  ASSERT_NE(iso9660, nullptr);
  iso9660->SetVolume(&disc->volume);
  EXPECT_NE(iso9660->BuildFileList(1), 0);
  const Hierarchy& joliet = hierarchies[1];
  EXPECT_EQ(FilesOfFolder(QuickScan(joliet), joliet).size(), static_cast<size_t>(kFolderFiles));
}

// A child directory read from its parent's record, whose first sector holds other
// data (as an old session's record may name an extent a later session wrote over), is
// not read at all; with its own entry there, only dated out of range, it is.
TEST_F(IsoDamagedDirectory, AChildWhoseFirstSectorHoldsOtherDataIsNotRead) {
  Prepare("joliet", Layout::kInFolder);
  const Hierarchy& iso = hierarchies[0];
  const Hierarchy& joliet = hierarchies[1];
  // A sector of one of the files takes the place of the ISO9660 folder's first sector.
  u32 fileSector = 0;
  ForEachRecord(bytes, iso.extent + 1, kSector, [&](size_t at) { fileSector = Le32(bytes, at + 2); });
  ASSERT_NE(fileSector, 0u);
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(fileSector) * kSector, kSector,
              bytes.begin() + static_cast<std::ptrdiff_t>(iso.extent) * kSector);
  Damage(Damage::kOwnEntryDateOutOfRange);
  IFileSystem* reader = FullScan();
  EXPECT_TRUE(FilesOfFolder(reader, iso).empty());
  EXPECT_EQ(FilesOfFolder(reader, joliet), Expected(joliet));
}

// A volume that reports a failed read (the drive's volume gives zeros instead) loses
// only the failed sector's records in both scans: the sectors after it still list.
TEST_F(IsoDamagedDirectory, AFailedReadInsideADirectoryLosesOnlyThatSector) {
  Prepare("rrip", Layout::kInFolder);
  const Hierarchy& h = hierarchies[0];
  const u32 failing = h.extent + 2;
  ASSERT_GT(h.size, 4 * kSector);
  testsupport::TestImageVolume plain(image);
  plain.unreadable = {failing};
  lost[h.readerType] = NamesRecordedIn(bytes, failing, false);
  ASSERT_FALSE(lost[h.readerType].empty());

  isotest::EntryCollector quick;
  i32 counter = 0;
  KIsoTrackReader reader(&plain, 0, plain.SectorCount(), &quick, nullptr, &counter);
  ASSERT_EQ(reader.ReadDescriptors(1), 0);
  ASSERT_EQ(reader.ListDirectories(), 0);
  u32 quickFolderId = 0;
  for (const IsoEntry& e : quick.entries) {
    if (e.isDirectory && e.name == h.folderName) quickFolderId = e.id;
  }
  ASSERT_NE(quickFolderId, 0u);
  const struct {
    const char* scan;
    std::vector<IsoEntry> entries;
    u32 folderId;
  } scans[] = {{"Quick Scan", quick.entries, quickFolderId},
               {"Full Scan", isotest::FullScanEntries(plain, IsoNewestPlausibleYear()), h.extent}};
  for (const auto& scan : scans) {
    SCOPED_TRACE(scan.scan);
    std::set<std::string> found;
    for (const IsoEntry& e : scan.entries) {
      if (e.isDirectory || e.parentId != scan.folderId) continue;
      const Bytes data = isotest::ReadExtent(image, e.extent, e.dataLength);
      const std::string name = testsupport::NameInside(data);
      EXPECT_TRUE(source.count(name) && data == source.at(name)) << e.name;
      found.insert(name);
    }
    EXPECT_EQ(found.size(), Expected(h).size()) << "listed " << found.size() << " of " << kFolderFiles;
    EXPECT_TRUE(found == Expected(h));
  }
}

// Every file of a tree with the folder path it shows under, written out and checked
// byte for byte; its bytes say which source file it is.
struct ShownFile {
  std::string folder;
  std::string name;
  std::string inside;
};

void CollectShownFiles(const TreeNode* folder, const std::string& path, const testsupport::NamedFiles& source,
                       const fs::path& out, std::vector<ShownFile>* files) {
  for (const TreeNode* c = folder->firstChild; c; c = c->nextSibling) {
    FileNode* node = c->node;
    if (node->IsDirectory()) {
      CollectShownFiles(c, path.empty() ? node->name : path + "/" + node->name, source, out, files);
      continue;
    }
    std::string written = (out / std::to_string(files->size())).string();
    EXPECT_EQ(node->owner->RecoverFile(node, &written), 0) << node->name;
    const Bytes bytes = ReadWholeFile(written);
    const std::string inside = testsupport::NameInside(bytes);
    const auto it = source.find(inside);
    EXPECT_TRUE(it != source.end() && it->second == bytes) << path << "/" << node->name << " holds wrong bytes";
    files->push_back({path, node->name, inside});
  }
}

// Where one hierarchy's files show in a tree: Joliet's under the source's names,
// ISO9660's under short forms of them. Which source files, how many shown more than
// once, and how many shown under the hierarchy's root or elsewhere.
struct Placement {
  std::set<std::string> files;
  int duplicates = 0;
  int underRoot = 0;
  int elsewhere = 0;
};

Placement PlacementOf(const std::vector<ShownFile>& shown, const std::string& root, bool jolietNames) {
  Placement placed;
  for (const ShownFile& f : shown) {
    if ((f.name == f.inside) != jolietNames) continue;
    if (!placed.files.insert(f.inside).second) ++placed.duplicates;
    (f.folder == root ? placed.underRoot : placed.elsewhere) += 1;
  }
  return placed;
}

// Both roots' first sectors unreadable, and a record in a later sector of the Joliet
// root patched to name the ISO9660 root as a folder of its own. The ISO9660 root is
// then named twice, by its volume descriptor and by that record: it is read once, and
// stays the root of its hierarchy, "$Root1", with each of its readable files once.
TEST_F(IsoDamagedDirectory, ARootAnotherRecordNamesIsReadOnceUnderItsOwnRoot) {
  Prepare("joliet", Layout::kAtRoot);
  const Hierarchy& iso = hierarchies[0];
  const Hierarchy& joliet = hierarchies[1];
  const size_t patched = static_cast<size_t>(joliet.extent + 1) * kSector;
  ASSERT_NE(bytes[patched], 0);
  const size_t data = static_cast<size_t>(Le32(bytes, patched + 2)) * kSector;
  const std::string displaced = testsupport::NameInside(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(data),
                                                              bytes.begin() + static_cast<std::ptrdiff_t>(data + 40)));
  ASSERT_TRUE(source.count(displaced));
  isotest::PutBoth32(&bytes[patched + 2], iso.extent);
  isotest::PutBoth32(&bytes[patched + 10], iso.size);
  bytes[patched + 25] = 2;
  Damage(Damage::kFirstSectorUnreadable);
  lost[joliet.readerType].insert(displaced);

  IFileSystem* reader = FullScan();
  ASSERT_NE(reader, nullptr);
  tree.Clear();
  ASSERT_EQ(reader->BuildTree(&tree), 0);
  std::vector<ShownFile> shown;
  fs::create_directories(out);
  CollectShownFiles(tree.GetRoot(), "", source, out, &shown);

  const Placement isoPlaced = PlacementOf(shown, "$Root1", false);
  const Placement jolietPlaced = PlacementOf(shown, "$Root2", true);
  const std::string counts = "the ISO9660 root's files: " + std::to_string(isoPlaced.underRoot) + " under $Root1, " +
                             std::to_string(isoPlaced.duplicates) + " duplicates, " +
                             std::to_string(isoPlaced.elsewhere) + " under a wrong folder";
  EXPECT_EQ(isoPlaced.duplicates, 0) << counts;
  EXPECT_EQ(isoPlaced.elsewhere, 0) << counts;
  EXPECT_TRUE(isoPlaced.files == Expected(iso)) << counts << "; " << Expected(iso).size() << " expected";
  EXPECT_EQ(jolietPlaced.duplicates, 0);
  EXPECT_EQ(jolietPlaced.elsewhere, 0);
  EXPECT_TRUE(jolietPlaced.files == Expected(joliet));
}

}  // namespace
