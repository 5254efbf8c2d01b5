// The Full Scan over real media and damaged copies of them: what the sieve keeps,
// the trees rebuilt from it, and the files written out, byte for byte.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfFullScanRecords.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using udftest::SourceTree;
using testsupport::TestImageVolume;

constexpr u32 kStep = KUdfFileSystem::kRootIdStep;

struct Scan {
  explicit Scan(const fs::path& image, u64 tailSectors = 0) : volume(image, 0, tailSectors) {
    reader.SetVolume(&volume);
  }
  void Quick() {
    reader.BuildFileList(1);
    reader.BuildTree(&tree);
  }
  void Full(u32 chunk = 16) {
    kernel::ScanWholeMedium(&volume, {&reader}, nullptr, chunk);
    reader.BuildFileList(0);
    reader.BuildTree(&tree);
  }
  TestImageVolume volume;
  KUdfFileSystem reader;
  KFileTree tree;
};

// The files below prefix ("$Root1/"), by their path below it, written out.
std::map<std::string, std::vector<u8>> RecoveredBelow(Scan* scan, const ScratchDir& dir,
                                                      const std::string& prefix) {
  std::map<std::string, std::vector<u8>> below;
  for (const auto& [path, bytes] : udftest::RecoverTree(&scan->reader, scan->tree, dir / "out")) {
    if (path.compare(0, prefix.size(), prefix) == 0) below[path.substr(prefix.size())] = bytes;
  }
  fs::remove_all(dir / "out");
  return below;
}

std::map<std::string, std::vector<u8>> NonEmptyFiles(const SourceTree& source) {
  std::map<std::string, std::vector<u8>> files;
  for (const auto& [path, bytes] : source.files) {
    if (!bytes.empty()) files[path] = bytes;
  }
  return files;
}

// The contents of the files in "Lost Files" named UDF_Recovered_File%d.
std::vector<std::vector<u8>> RecoveredLostFiles(Scan* scan, const ScratchDir& dir) {
  std::vector<std::vector<u8>> contents;
  for (const auto& [path, bytes] : RecoveredBelow(scan, dir, "Lost Files/")) {
    if (path.rfind("UDF_Recovered_File", 0) == 0) contents.push_back(bytes);
  }
  return contents;
}

bool Contains(const std::vector<std::vector<u8>>& list, const std::vector<u8>& bytes) {
  return std::find(list.begin(), list.end(), bytes) != list.end();
}

TEST(UdfFullScan, RebuildsAGenisoimageBridgeWhateverTheChunkSize) {
  const fs::path image = udftest::SharedGenisoImage();
  if (image.empty()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage missing");
  const SourceTree source = udftest::SampleTree();
  for (u32 chunk : {1u, 16u, 512u}) {
    SCOPED_TRACE(chunk);
    ScratchDir dir;
    Scan scan(image);
    scan.Full(chunk);
    int count = 0;
    EXPECT_EQ(scan.reader.GetFsCount(&count), 1);
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(scan.reader.GetTable()->GetAt(0)->name, "UDF file system");
    EXPECT_EQ(scan.reader.GetPartitionStart(), scan.reader.GetVotedStart());
    EXPECT_EQ(RecoveredBelow(&scan, dir, "$Root1/"), NonEmptyFiles(source));

    // $Root1 carries the root entry's tag location in the first root's id range, and
    // the entry lies there in the partition.
    const auto paths = udftest::TreePaths(scan.tree);
    ASSERT_TRUE(paths.count("$Root1"));
    const u32 rootBlock = paths.at("$Root1")->node->id - kStep;
    ASSERT_LT(rootBlock, kStep);
    const std::vector<u8> entry =
        udftest::ReadImageSector(image, scan.reader.GetPartitionStart() + rootBlock);
    EXPECT_EQ(entry[0] | entry[1] << 8, 261);
    EXPECT_EQ(u32(entry[12] | entry[13] << 8 | entry[14] << 16 | entry[15] << 24), rootBlock);

    // The empty folder's descriptors are a single parent entry, so no run reads its
    // entry; a directory's entry is still no file, and nothing is lost.
    EXPECT_EQ(RecoveredBelow(&scan, dir, "Lost Files/"), (std::map<std::string, std::vector<u8>>{}));
  }
}

class UdfFullScanOfGenerated : public ::testing::TestWithParam<const char*> {};

TEST_P(UdfFullScanOfGenerated, RebuildsTheTreeAndRecoversEveryFile) {
  const SourceTree source = udftest::SampleTree();
  ScratchDir dir;
  const fs::path image = udftest::SharedGeneratedImage(GetParam());
  ASSERT_FALSE(image.empty());
  Scan scan(image);
  scan.Full();
  EXPECT_EQ(scan.reader.GetPartitionStart(), 257u);
  EXPECT_EQ(RecoveredBelow(&scan, dir, "$Root1/"), NonEmptyFiles(source));
  EXPECT_FALSE(udftest::TreePaths(scan.tree).count("$Root2"));
  // Neither the empty folder's entry nor the allocation table is a file.
  EXPECT_EQ(RecoveredBelow(&scan, dir, "Lost Files/"), (std::map<std::string, std::vector<u8>>{}));
}

INSTANTIATE_TEST_SUITE_P(Volumes, UdfFullScanOfGenerated,
                         ::testing::Values("--vat 200 --lead-in 450 --fragment",
                                           "--vat 150 --fragment", "--vat 200 --efe --embed 1200",
                                           "--vat none --embed 600"));

// Damaged copies of a plain volume: the Quick Scan loses everything below the
// damage, the Full Scan rebuilds what the sectors still hold.
TEST(UdfFullScan, RebuildsWhatTheQuickScanLosesToDamage) {
  const SourceTree source = udftest::SampleTree();
  const fs::path base = udftest::SharedGeneratedImage("--vat none --fragment");
  ASSERT_FALSE(base.empty());
  const auto manifest = udftest::ReadManifest(base);
  const struct {
    const char* what;
    std::vector<u64> sectors;
  } cases[] = {
      {"anchor", {256}},
      {"file set descriptor", udftest::ManifestSectors(manifest, "fsd", "/")},
      {"both partition descriptors", {34, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const fs::path image = udftest::CopyImage(base, dir / "damaged.img");
    for (u64 sector : c.sectors) udftest::WriteImageSector(image, sector, std::vector<u8>(2048, 0));

    Scan quick(image);
    quick.Quick();
    EXPECT_EQ(quick.reader.GetTable()->GetCount(), 2);

    // Without any partition descriptor the files open at the voted start.
    Scan full(image);
    full.Full();
    EXPECT_EQ(full.reader.GetPartitionStart(), 257u);
    EXPECT_EQ(RecoveredBelow(&full, dir, "$Root1/"), NonEmptyFiles(source));
  }
}

TEST(UdfFullScan, GathersTheEntriesOfALostDirectory) {
  const SourceTree source = udftest::SampleTree();
  const fs::path base = udftest::SharedGeneratedImage("--vat none --fragment");
  ASSERT_FALSE(base.empty());
  ScratchDir dir;
  const fs::path image = udftest::CopyImage(base, dir / "damaged.img");
  // sub's descriptors are overwritten.
  for (u64 sector : udftest::ManifestSectors(udftest::ReadManifest(image), "dirdata", "sub")) {
    udftest::WriteImageSector(image, sector, std::vector<u8>(2048, 0xE5));
  }

  Scan quick(image);
  quick.Quick();
  auto quickFiles = udftest::TreeFiles(quick.tree);
  EXPECT_TRUE(quickFiles.count("a.bin"));
  EXPECT_FALSE(quickFiles.count("sub/hello.txt"));
  EXPECT_FALSE(quickFiles.count("sub/deeper/big.dat"));

  Scan full(image);
  full.Full();
  auto rebuilt = RecoveredBelow(&full, dir, "$Root1/");
  EXPECT_EQ(rebuilt.at("a.bin"), source.files.at("a.bin"));
  EXPECT_EQ(rebuilt.at("other/notes.txt"), source.files.at("other/notes.txt"));
  EXPECT_FALSE(rebuilt.count("sub/hello.txt"));
  // deeper's own descriptors survive: its files keep their names in a folder
  // invented for the directory nobody names any more.
  auto lost = RecoveredBelow(&full, dir, "Lost Files/");
  bool foundBig = false;
  for (const auto& [path, bytes] : lost) {
    if (path.size() > 8 && path.substr(path.size() - 8) == "/big.dat") {
      foundBig = true;
      EXPECT_EQ(bytes, source.files.at("sub/deeper/big.dat"));
    }
  }
  EXPECT_TRUE(foundBig);
  // hello.txt's entry is named by no descriptor any more; sub's own entry, whose
  // descriptors are gone, is no file.
  EXPECT_EQ(RecoveredLostFiles(&full, dir), std::vector<std::vector<u8>>{source.files.at("sub/hello.txt")});
}

// A folder of 100 files on a plain volume, its descriptors in three sectors that run
// on from one to the next: the second opens inside a descriptor, the third with one.
// With the folder's first sector or first two sectors lost (reading as zeros), or
// with a copy of its entry elsewhere on the medium, the Full Scan finds the folder by
// the extent its entry records: each file named in a readable sector is listed once,
// under its name in the folder; those named in a lost sector are lost files, and
// nothing else is. Of several versions of the folder's entry that hold a sector, the
// most current is read: an older one (a lower unique id) whose extent is the second
// sector alone, met first there, would list that sector's files twice.
TEST(UdfFullScan, FindsAFolderByItsEntrysExtentWhenItsFirstSectorsAreLost) {
  const fs::path image = udftest::SharedGeneratedImage("--vat none --synthetic 150");
  ASSERT_FALSE(image.empty());
  const auto manifest = udftest::ReadManifest(image);
  const std::vector<u64> folder = udftest::ManifestSectors(manifest, "dirdata", "d000");
  ASSERT_EQ(folder.size(), 3u);
  const std::vector<u8> bytes = testsupport::ReadWholeFile(image);
  const auto fids = udftest::DescriptorsFrom(bytes, folder[0]);
  ASSERT_EQ(fids.size(), 101u);
  ASSERT_NE(ReadLe16(bytes.data() + folder[1] * 2048), 257);  // opens inside a descriptor
  ASSERT_EQ(ReadLe16(bytes.data() + folder[2] * 2048), 257);  // opens with one
  ScratchDir dir;
  Scan quick(image);
  quick.Quick();
  const auto contents = udftest::RecoverTree(&quick.reader, quick.tree, dir / "quick");
  const std::vector<u8> entry = udftest::ReadImageSector(image, udftest::ManifestSectors(manifest, "fe", "d000").at(0));
  const u64 spare = bytes.size() / 2048;  // a sector past the image
  // An older version of the entry: unique id one lower, its one extent (and its
  // length and blocks) the folder's second sector.
  ASSERT_EQ(ReadLe16(entry.data()), 261);
  std::vector<u8> older = entry;
  WriteLe64(older.data() + 160, ReadLe64(older.data() + 160) - 1);
  WriteLe64(older.data() + 56, 2048);
  WriteLe64(older.data() + 64, 1);  // blocks recorded
  const u32 adAt = 176 + ReadLe32(older.data() + 168);
  ASSERT_EQ(ReadLe32(older.data() + 172), 8u);  // one short allocation descriptor
  WriteLe32(older.data() + adAt, 2048);
  WriteLe32(older.data() + adAt + 4, ReadLe32(older.data() + adAt + 4) + static_cast<u32>(folder[1] - folder[0]));
  udftest::ResealDescriptor(older.data());

  const struct {
    const char* what;
    std::set<u64> lost;
    const std::vector<u8>* copy;
  } cases[] = {{"first sector lost", {folder[0]}, nullptr},
               {"first two sectors lost", {folder[0], folder[1]}, nullptr},
               {"entry copied", {}, &entry},
               {"first sector lost, entry copied", {folder[0]}, &entry},
               {"first sector lost, an older entry of the second sector", {folder[0]}, &older}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scan full(image, 1);
    for (u64 sector : c.lost) full.volume.ZeroSectors(sector, 1);
    if (c.copy) full.volume.WriteBytes(spare, 0, *c.copy);
    full.Full();
    const std::set<std::string> readable = udftest::NamesOutside(fids, c.lost);
    std::map<std::string, std::vector<u8>> named;
    std::vector<std::vector<u8>> lost;
    for (const udftest::RawFid& fid : fids) {
      if (fid.parent) continue;
      const std::vector<u8>& content = contents.at("d000/" + fid.name);
      if (readable.count(fid.name)) {
        named[fid.name] = content;
      } else {
        lost.push_back(content);
      }
    }
    EXPECT_EQ(RecoveredBelow(&full, dir, "$Root1/d000/"), named);
    auto found = RecoveredLostFiles(&full, dir);
    std::sort(found.begin(), found.end());
    std::sort(lost.begin(), lost.end());
    EXPECT_EQ(found, lost);
    // Once each: a second reading of the folder would list its files again.
    std::map<std::string, int> records;
    const KFileNodeTable* table = full.reader.GetTable();
    for (int i = 2; i < table->GetCount(); ++i) ++records[table->GetAt(i)->name];
    for (const auto& [name, content] : named) EXPECT_EQ(records[name], 1) << name;
  }
}

TEST(UdfFullScan, ListsTheEntryOfADeletedFileAsLost) {
  const SourceTree source = udftest::SampleTree();
  ScratchDir dir;
  const fs::path image = udftest::SharedGeneratedImage("--vat 200 --delete a.bin --delete big.dat");
  ASSERT_FALSE(image.empty());

  Scan quick(image);
  quick.Quick();
  const auto listed = udftest::TreeFiles(quick.tree);
  EXPECT_FALSE(listed.count("a.bin"));
  EXPECT_FALSE(listed.count("sub/deeper/big.dat"));
  EXPECT_TRUE(listed.count("sub/deeper/small.dat"));

  Scan full(image);
  full.Full();
  const auto rebuilt = RecoveredBelow(&full, dir, "$Root1/");
  EXPECT_FALSE(rebuilt.count("a.bin"));
  EXPECT_EQ(rebuilt.at("sub/deeper/small.dat"), source.files.at("sub/deeper/small.dat"));
  const auto lost = RecoveredLostFiles(&full, dir);
  EXPECT_TRUE(Contains(lost, source.files.at("a.bin")));
  EXPECT_TRUE(Contains(lost, source.files.at("sub/deeper/big.dat")));
}

// With the root's descriptors gone there is no root, and every entry is lost;
// entries at blocks 0 and 1 (the root and the first file of a write-once volume)
// still get ids of their own, apart from the root and "Lost Files".
TEST(UdfFullScan, ListsEveryEntryWhenNoRootSurvives) {
  const SourceTree source = udftest::SampleTree();
  const fs::path base = udftest::SharedGeneratedImage("--vat 200 --fragment");
  ASSERT_FALSE(base.empty());
  ScratchDir dir;
  const fs::path image = udftest::CopyImage(base, dir / "rootless.img");
  for (u64 sector : udftest::ManifestSectors(udftest::ReadManifest(image), "dirdata", "/")) {
    udftest::WriteImageSector(image, sector, std::vector<u8>(2048, 0));
  }
  Scan full(image);
  full.Full();
  EXPECT_FALSE(udftest::TreePaths(full.tree).count("$Root1"));
  const KFileNodeTable* table = full.reader.GetTable();
  for (int i = 2; i < table->GetCount(); ++i) {
    EXPECT_GT(table->GetAt(i)->id, 1u) << table->GetAt(i)->name;
  }
  const auto lost = RecoveredLostFiles(&full, dir);
  for (const char* path : {"a.bin", "exact.dat", "one.txt"}) {
    EXPECT_TRUE(Contains(lost, source.files.at(path))) << path;
  }
}

// An older session holds an older version of every entry at the same virtual
// blocks: the Quick Scan follows the table to the newest; the Full Scan finds both
// roots and matches each directory's files among the entries of its own session.
TEST(UdfFullScan, KeepsTheSessionsOfAWriteOnceVolumeApart) {
  const SourceTree source = udftest::SampleTree();
  std::map<std::string, std::vector<u8>> oldVersions;
  for (const auto& [path, bytes] : source.files) {
    const std::string text = "old version of " + path;
    oldVersions[path] = std::vector<u8>(text.begin(), text.end());
  }
  // Directories in runs of their own, and directories embedded in their entries.
  for (const char* options :
       {"--vat 200 --old-session --fragment", "--vat 150 --old-session --efe --embed 1200"}) {
    SCOPED_TRACE(options);
    const fs::path image = udftest::SharedGeneratedImage(options);
    ASSERT_FALSE(image.empty());
    ScratchDir dir;

    Scan quick(image);
    quick.Quick();
    EXPECT_EQ(udftest::RecoverTree(&quick.reader, quick.tree, dir / "quick"),
              NonEmptyFiles(source));

    Scan full(image);
    full.Full();
    EXPECT_EQ(RecoveredBelow(&full, dir, "$Root1/"), oldVersions);
    EXPECT_EQ(RecoveredBelow(&full, dir, "$Root2/"), NonEmptyFiles(source));
    const auto paths = udftest::TreePaths(full.tree);
    ASSERT_TRUE(paths.count("$Root1") && paths.count("$Root2"));
    EXPECT_EQ(paths.at("$Root1")->node->id, kStep + 0);
    EXPECT_EQ(paths.at("$Root2")->node->id, 2 * kStep + 0);
  }
}

// Every session of a write-once volume records a virtual allocation table of its own:
// none is a user's file, so "Lost Files" holds nothing, in either form of the table,
// the older sessions' tables as little as the one in force.
TEST(UdfFullScan, ListsNoSessionsAllocationTableAsAFile) {
  for (const char* options : {"--vat 150 --sessions 3", "--vat 200 --sessions 3", "--vat 150 --sessions 3 --embed 1200"}) {
    SCOPED_TRACE(options);
    const fs::path image = udftest::SharedGeneratedImage(options);
    ASSERT_FALSE(image.empty());
    ScratchDir dir;
    Scan full(image);
    full.Full();
    EXPECT_EQ(udftest::TreePaths(full.tree).count("$Root3"), 1u);
    EXPECT_EQ(RecoveredBelow(&full, dir, "Lost Files/"), (std::map<std::string, std::vector<u8>>{}));
  }
}

// A run of descriptors whose own entry is gone (here the old session's last
// directory) sits just before the newer root, which is embedded in its entry: the
// walk goes past the lost run to the root's own run, so the root still opens a
// range of its own instead of being read in the older root's.
TEST(UdfFullScan, MeetsAnEmbeddedRootByItsOwnRunAfterALostDirectory) {
  ScratchDir dir;
  SourceTree source = udftest::SampleTree();
  for (int i = 0; i < 40; ++i) {
    source.files["zz/f" + std::to_string(100 + i)] = {static_cast<u8>('a' + i % 26)};
  }
  udftest::WriteSourceTree(dir / "src", source);
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "two.img",
                                          "--vat none --old-session --embed 1200"));
  const auto manifest = udftest::ReadManifest(dir / "two.img");
  ASSERT_TRUE(udftest::ManifestSectors(manifest, "data", "zz/f100").empty());  // embedded
  ASSERT_EQ(udftest::ManifestSectors(manifest, "dirdata", "zz").size(), 2u);   // one a session
  udftest::WriteImageSector(dir / "two.img", udftest::ManifestSectors(manifest, "fe", "zz").at(0),
                            std::vector<u8>(2048, 0));

  Scan full(dir / "two.img");
  full.Full();
  const auto newer = RecoveredBelow(&full, dir, "$Root2/");
  EXPECT_EQ(newer, NonEmptyFiles(source));
  const auto older = RecoveredBelow(&full, dir, "$Root1/");
  const std::string text = "old version of a.bin";
  EXPECT_EQ(older.at("a.bin"), std::vector<u8>(text.begin(), text.end()));
  EXPECT_FALSE(older.count("zz/f100"));
}

// Every session of a write-once volume leaves a root. Past the roots that have id
// ranges of their own, a root's directories are read in the last range, and no id
// wraps round into another root's.
TEST(UdfFullScan, GivesOnlyAsManyRootsAsIdsHoldApart) {
  const fs::path image = udftest::SharedGeneratedImage("--vat 200 --sessions 43");
  ASSERT_FALSE(image.empty());
  Scan full(image);
  full.Full();
  const KFileNodeTable* table = full.reader.GetTable();
  std::vector<u32> rootIds;
  for (int i = 2; i < table->GetCount(); ++i) {
    const FileNode* node = table->GetAt(i);
    EXPECT_GT(node->id, 1u) << node->name;
    if (std::string(node->name).rfind("$Root", 0) == 0) rootIds.push_back(node->id);
  }
  ASSERT_EQ(rootIds.size(), KUdfFileSystem::kMaxRoots);
  for (u32 n = 1; n <= KUdfFileSystem::kMaxRoots; ++n) EXPECT_EQ(rootIds[n - 1], n * kStep);
  ScratchDir dir;
  const auto first = RecoveredBelow(&full, dir, "$Root1/");
  const std::string text = "version 0 of a.bin";
  EXPECT_EQ(first.at("a.bin"), std::vector<u8>(text.begin(), text.end()));
  // Every session left a table; the older ones, which the scan does not read, are no
  // files either.
  EXPECT_EQ(RecoveredBelow(&full, dir, "Lost Files/"), (std::map<std::string, std::vector<u8>>{}));
}

TEST(UdfFullScan, CountsEachAcceptedEntry) {
  const fs::path image = udftest::SharedGeneratedImage("--vat none");
  ASSERT_FALSE(image.empty());
  TestImageVolume volume(image.string());
  KUdfFileSystem reader;
  reader.SetVolume(&volume);
  kernel::BeginSectorPass(&volume, {&reader});
  std::vector<u8> chunk(16 * 2048);
  const kernel::SectorPassOutcome pass =
      kernel::RunSectorPass(&volume, {&reader}, volume.SectorCount(), 16, chunk.data(), nullptr);
  EXPECT_EQ(pass.chunksSkipped, 0u);
  // 8 files, 5 directories (root, sub, deeper, other, nothing).
  EXPECT_EQ(pass.stats.counts[kStatUdfEntries], 13u);
  EXPECT_EQ(reader.End_ScanFS(), 0);
  // After a Full Scan a listing does nothing.
  const int records = reader.GetTable()->GetCount();
  EXPECT_EQ(reader.BuildFileList(1), 0);
  EXPECT_EQ(reader.GetTable()->GetCount(), records);
}

TEST(UdfVoteTally, PicksTheMostVotedAndTheEarliestOnATie) {
  UdfVoteTally tally;
  EXPECT_EQ(tally.Winner(), 0u);
  for (u32 candidate : {2000u, 1000u, 1000u, 2000u, 1000u, 2000u})
    ASSERT_TRUE(tally.Vote(candidate));
  EXPECT_EQ(tally.Winner(), 2000u);
  ASSERT_TRUE(tally.Vote(1000));
  EXPECT_EQ(tally.Winner(), 1000u);
  ASSERT_EQ(tally.Votes().size(), 2u);
  EXPECT_EQ(tally.Votes()[0].candidate, 2000u);
  EXPECT_EQ(tally.Votes()[1].votes, 4u);
  tally.Clear();
  EXPECT_EQ(tally.Winner(), 0u);
}

}  // namespace

namespace {

// What rewrite n of the file at path holds (make_udf_image.py --rewrite).
std::vector<u8> Rewritten(int n, const std::string& path, const std::vector<u8>& original) {
  const std::string head = "rewrite " + std::to_string(n) + " of " + path + "\n";
  std::vector<u8> bytes(head.begin(), head.end());
  bytes.insert(bytes.end(), original.begin(), original.end());
  return bytes;
}

// A write-once volume on which files were rewritten: each rewrite recorded a new entry
// at the file's virtual block and new data, and the table maps the block to the newest
// entry. Whether the scan reads that table, finds it damaged, or finds no anchor, the
// name shows the current content; every older version is still in "Lost Files".
TEST(UdfFullScan, ARewrittenFileShowsItsCurrentContentUnderItsName) {
  const SourceTree source = udftest::SampleTree();
  // a.bin twice, sub/hello.txt (embedded where entries embed) once.
  const std::string rewrites = " --rewrite a.bin --rewrite sub/hello.txt --rewrite a.bin";
  std::map<std::string, std::vector<u8>> current = NonEmptyFiles(source);
  current["a.bin"] = Rewritten(3, "a.bin", source.files.at("a.bin"));
  current["sub/hello.txt"] = Rewritten(2, "sub/hello.txt", source.files.at("sub/hello.txt"));
  const std::vector<std::vector<u8>> superseded = {source.files.at("a.bin"),
                                                   Rewritten(1, "a.bin", source.files.at("a.bin")),
                                                   source.files.at("sub/hello.txt")};
  enum class Damage { kNone, kAnchorGone, kTableGone };
  for (const char* form : {"--vat 200", "--vat 150", "--vat 200 --efe --embed 1200", "--vat 150 --fragment"}) {
    for (const Damage damage : {Damage::kNone, Damage::kAnchorGone, Damage::kTableGone}) {
      SCOPED_TRACE(std::string(form) + " damage " + std::to_string(static_cast<int>(damage)));
      ScratchDir dir;
      udftest::WriteSourceTree(dir / "src", source);
      ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "disc.img", form + rewrites));
      const auto manifest = udftest::ReadManifest(dir / "disc.img");
      ASSERT_EQ(udftest::ManifestSectors(manifest, "rewrittenfe", "a.bin").size(), 2u);
      if (damage == Damage::kAnchorGone) {
        udftest::WriteImageSector(dir / "disc.img", udftest::ManifestSectors(manifest, "anchor", "/").at(0),
                                  std::vector<u8>(2048, 0));
      }
      if (damage == Damage::kTableGone) {
        for (const char* kind : {"vatfe", "vatdata"}) {
          for (u64 sector : udftest::ManifestSectors(manifest, kind, "VAT")) {
            udftest::WriteImageSector(dir / "disc.img", sector, std::vector<u8>(2048, 0));
          }
        }
      }

      Scan full(dir / "disc.img");
      full.Full();
      EXPECT_EQ(RecoveredBelow(&full, dir, "$Root1/"), current);
      // Only the older versions are lost: the table is no file.
      auto lost = RecoveredLostFiles(&full, dir);
      auto expected = superseded;
      std::sort(lost.begin(), lost.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(lost, expected);
    }
  }
}

// A rewrite recorded after the table, which never took it in (the writing stopped
// before the table was written again): the table's version is the current one, and
// the later entry goes to "Lost Files". Without the table, the later entry is the
// most recent one the scan can know of.
TEST(UdfFullScan, TheTableDecidesOverARewriteItNeverTookIn) {
  const SourceTree source = udftest::SampleTree();
  const std::vector<u8> committed = Rewritten(1, "a.bin", source.files.at("a.bin"));
  const std::vector<u8> unfinished = Rewritten(2, "a.bin", source.files.at("a.bin"));
  for (const char* form : {"--vat 200", "--vat 150"}) {
    SCOPED_TRACE(form);
    ScratchDir dir;
    udftest::WriteSourceTree(dir / "src", source);
    ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "disc.img",
                                            std::string(form) + " --rewrite a.bin --unfinished-rewrite a.bin"));
    {
      Scan full(dir / "disc.img");
      full.Full();
      const auto named = RecoveredBelow(&full, dir, "$Root1/");
      ASSERT_TRUE(named.count("a.bin"));
      EXPECT_EQ(named.at("a.bin"), committed);
      const auto lost = RecoveredLostFiles(&full, dir);
      EXPECT_TRUE(Contains(lost, unfinished));
      EXPECT_TRUE(Contains(lost, source.files.at("a.bin")));
    }
    const auto manifest = udftest::ReadManifest(dir / "disc.img");
    for (u64 sector : udftest::ManifestSectors(manifest, "vatfe", "VAT")) {
      udftest::WriteImageSector(dir / "disc.img", sector, std::vector<u8>(2048, 0));
    }
    Scan full(dir / "disc.img");
    full.Full();
    EXPECT_EQ(RecoveredBelow(&full, dir, "$Root1/").at("a.bin"), unfinished);
  }
}

}  // namespace
