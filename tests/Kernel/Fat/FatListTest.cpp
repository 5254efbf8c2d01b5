// Listing hand-built FAT file systems: long names, deleted entries, chains that break,
// the folders a Full Scan invents, recovery, cancel and filter.
#include <gtest/gtest.h>

#include <cstring>

#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/support/SpyProgress.h"
#include "support/TestSupport.h"

using namespace fat;
using namespace fattest;

namespace {

Bytes File(const char* name, u32 cluster, u32 size) { return ShortEntry(name, 0x20, cluster, size); }
Bytes Dir(const char* name, u32 cluster) { return ShortEntry(name, 0x10, cluster, 0); }

std::vector<Bytes> Named(const std::u16string& longName, const Bytes& shortEntry, bool deleted = false) {
  std::vector<Bytes> entries = LongNameParts(longName, deleted, ShortNameChecksum(shortEntry));
  entries.push_back(shortEntry);
  return entries;
}

std::vector<Bytes> Cat(std::initializer_list<std::vector<Bytes>> groups) {
  std::vector<Bytes> all;
  for (const auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

// Bytes that tell every cluster apart.
Bytes ClusterBytes(u32 cluster) { return testsupport::PatternBytes(2048, cluster); }

class NameStartsWithA : public NameFilter {
 public:
  int Accept(const char* name) override { return name[0] != 'A'; }
};

// A FAT32 file system at sector 0 of a 6000-sector medium, one sector per cluster,
// data from sector 40, root directory in cluster 2.
class FatQuickListTest : public ::testing::Test {
 protected:
  FatQuickListTest() : volume(6000), hand(&volume, 0) {
    hand.WriteBootSectors();
    deletedFile = File("XELETED TXT", 11, 50);
    deletedFile[0] = 0xE5;
    deletedLong = File("XLDDEL~1TXT", 17, 10);
    deletedLong[0] = 0xE5;
    deletedDir = Dir("XLDDIR     ", 14);
    deletedDir[0] = 0xE5;
    hand.WriteEntries(2, Cat({
        {ShortEntry("HANDMADE   ", 0x08, 0, 0)},
        Named(u"A long name that takes three parts.txt", File("ALONGN~1TXT", 10, 100)),
        {deletedFile},
        Named(u"Old deleted long name", deletedLong, true),
        // Parts of a deleted name followed by a live one: only the live part counts.
        LongNameParts(u"Gone gone gone", true),
        Named(u"New", File("NEW     TXT", 18, 10)),
        Named(u"bad:name.txt", File("BADNAME TXT", 19, 10)),
        Named(u".", File("DOTNAME TXT", 23, 10)),
        Named(u"..", File("DOTDOT  TXT", 24, 10)),
        Named(u"Sub Folder", Dir("SUBFOL~1   ", 12)),
        {deletedDir},
        {File("BROKEN  BIN", 20, 5 * 2048), File("FRAG    BIN", 30, 3 * 2048 - 100)},
    }));
    hand.WriteEntries(12, Cat({DotEntries(12, 0), {File("INNER   TXT", 13, 10)}}));
    hand.WriteEntries(16, {File("SECOND  TXT", 26, 10)});
    hand.Chain({12, 16});
    hand.WriteEntries(14, Cat({DotEntries(14, 0), {File("X       TXT", 15, 10)}}));
    for (u32 c : {10u, 13u, 17u, 18u, 19u, 23u, 24u, 26u}) hand.Chain({c});
    hand.Chain({20, 25});  // breaks after 2 of its 5 clusters
    hand.Chain({30, 40, 50});
    for (u32 c = 20; c <= 50; ++c) hand.WriteAt(c, 0, ClusterBytes(c));
    fs.SetVolume(&volume);
  }

  FileNode* Only(const std::string& name) {
    const std::vector<FileNode*> nodes = NodesNamed(&fs, name);
    EXPECT_EQ(nodes.size(), 1u) << name;
    return nodes.empty() ? nullptr : nodes[0];
  }

  TestImageVolume volume;
  HandFat32 hand;
  KFatFileSystem fs;
  Bytes deletedFile;
  Bytes deletedLong;
  Bytes deletedDir;
  testsupport::ScratchDir scratch;
};

}  // namespace

TEST_F(FatQuickListTest, ListsEntriesWithTheirNamesAndFields) {
  ASSERT_EQ(fs.BuildFileList(1), 0);
  EXPECT_STREQ(fs.GetNodeTable().GetAt(0)->name, "HANDMADE(FAT32)");
  EXPECT_STREQ(fs.GetNodeTable().GetAt(1)->name, "Lost Files");
  EXPECT_EQ(fs.GetNodeTable().GetAt(1)->status, 8);
  EXPECT_EQ(fs.GetNodeTable().GetAt(1)->id, 1u);

  FileNode* longName = Only("A long name that takes three parts.txt");
  ASSERT_TRUE(longName);
  EXPECT_EQ(longName->flags, 0x9F);
  EXPECT_EQ(longName->size, 100);
  EXPECT_EQ(longName->attributes, 0x20);
  EXPECT_EQ(longName->status, 1);
  EXPECT_EQ(longName->id, 10u);
  EXPECT_EQ(longName->parentId, 0u);
  EXPECT_EQ(longName->GetReaderU32(0), 10u);
  EXPECT_EQ(longName->timeOrStart, (1592224210ull + 11644473600ull) * 10000000ull);

  FileNode* deleted = Only("_ELETED.TXT");
  ASSERT_TRUE(deleted);
  EXPECT_EQ(deleted->status, 2);
  FileNode* deletedLong = Only("Old deleted long name");
  ASSERT_TRUE(deletedLong);
  EXPECT_EQ(deletedLong->status, 2);
  EXPECT_TRUE(Only("New"));
  EXPECT_TRUE(Only("BADNAME.TXT"));  // a refused long name falls back to 8.3
  EXPECT_TRUE(Only("DOTNAME.TXT"));  // "." and ".." never become names
  EXPECT_TRUE(Only("DOTDOT.TXT"));
  EXPECT_TRUE(NodesNamed(&fs, "HANDMADE").empty());  // the label is no entry

  FileNode* sub = Only("Sub Folder");
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->attributes, 0x10);
  EXPECT_EQ(sub->id, 12u);
  FileNode* inner = Only("INNER.TXT");
  FileNode* second = Only("SECOND.TXT");  // in the directory's second cluster
  ASSERT_TRUE(inner && second);
  EXPECT_EQ(inner->parentId, 12u);
  EXPECT_EQ(second->parentId, 12u);
  // A deleted directory's first cluster is still read.
  FileNode* x = Only("X.TXT");
  ASSERT_TRUE(x);
  EXPECT_EQ(x->parentId, 14u);
  EXPECT_EQ(Only("_LDDIR")->status, 2);

  // No name this reader made can lead out of the folder it is saved to.
  for (int i = 0; i < fs.GetNodeTable().GetCount(); ++i) {
    const char* name = fs.GetNodeTable().GetAt(i)->name;
    EXPECT_EQ(MakeSafeFileName(name), name);
  }

  KFileTree tree;
  ASSERT_EQ(fs.BuildTree(&tree), 0);
  const auto paths = TreePaths(&tree);
  EXPECT_TRUE(paths.count("/Sub Folder/INNER.TXT"));
  EXPECT_TRUE(paths.count("/Sub Folder/SECOND.TXT"));
  EXPECT_TRUE(paths.count("/_LDDIR/X.TXT"));
  EXPECT_TRUE(paths.count("/A long name that takes three parts.txt"));
}

TEST_F(FatQuickListTest, ALabelHoldingASeparatorNamesTheRootSafely) {
  hand.WriteAt(2, 0, ShortEntry("CD/DVD\\X  ", 0x08, 0, 0));
  ASSERT_EQ(fs.BuildFileList(1), 0);
  EXPECT_STREQ(fs.GetNodeTable().GetAt(0)->name, "CD_DVD_X(FAT32)");
}

// A reader used for a listing starts a Full Scan without the geometry it listed with,
// so entries are measured against the volume alone.
TEST_F(FatQuickListTest, AFullScanStartsWithoutTheListingsGeometry) {
  ASSERT_EQ(fs.BuildFileList(1), 0);
  ASSERT_NE(fs.GetFat().GetEntryCount(), 0u);
  ASSERT_EQ(fs.Begin_ScanFS(), 0);
  EXPECT_EQ(fs.GetFat().GetEntryCount(), 0u);
  EXPECT_FALSE(fs.GetFat().IsLoaded());
  EXPECT_EQ(fs.GetGeometry().dataStart, 0u);
  EXPECT_EQ(fs.GetNodeTable().GetCount(), 0);
}

TEST_F(FatQuickListTest, AChainThatBreaksContinuesContiguously) {
  ASSERT_EQ(fs.BuildFileList(1), 0);
  FileNode* broken = Only("BROKEN.BIN");
  ASSERT_TRUE(broken);
  std::unique_ptr<IFileStream> stream(fs.OpenFile(broken));
  ASSERT_TRUE(stream);
  const auto* runs = dynamic_cast<KExtentFileStream*>(stream.get());
  ASSERT_TRUE(runs);
  ASSERT_EQ(runs->GetExtents().GetCount(), 2);
  EXPECT_EQ(runs->GetExtents().GetAt(0).start, hand.ClusterSector(20));
  EXPECT_EQ(runs->GetExtents().GetAt(0).count, 1u);
  EXPECT_EQ(runs->GetExtents().GetAt(1).start, hand.ClusterSector(25));
  EXPECT_EQ(runs->GetExtents().GetAt(1).count, 4u);

  int result = -1;
  const Bytes bytes = RecoverBytes(&fs, broken, scratch.path().string(), &result);
  EXPECT_EQ(result, 0);
  const Bytes expected = Join({ClusterBytes(20), ClusterBytes(25), ClusterBytes(26), ClusterBytes(27),
                               ClusterBytes(28)});
  EXPECT_EQ(bytes, expected);

  FileNode* fragmented = Only("FRAG.BIN");
  const Bytes frag = RecoverBytes(&fs, fragmented, scratch.path().string(), &result);
  Bytes fragExpected = Join({ClusterBytes(30), ClusterBytes(40), ClusterBytes(50)});
  fragExpected.resize(3 * 2048 - 100);
  EXPECT_EQ(frag, fragExpected);
}

TEST_F(FatQuickListTest, RecoveringOntoAnExistingFileChangesNothing) {
  ASSERT_EQ(fs.BuildFileList(1), 0);
  const std::string path = (scratch / "taken").string();
  testsupport::WriteWholeFile(path, std::string("keep me"));
  std::string target = path;
  EXPECT_EQ(fs.RecoverFile(Only("FRAG.BIN"), &target), 80);
  EXPECT_EQ(testsupport::ReadWholeFile(path), Bytes({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  // Nothing to read from a folder, or from an empty file.
  std::string other = (scratch / "folder").string();
  EXPECT_EQ(fs.RecoverFile(Only("Sub Folder"), &other), 1627);
  EXPECT_EQ(fs.OpenFile(Only("Sub Folder")), nullptr);
  EXPECT_FALSE(std::filesystem::exists(other));
}

// A file is written in chunks of 126 sectors; a chunk with an unreadable sector is
// written as zeros, and the chunks after it keep their place in the file.
TEST_F(FatQuickListTest, AnUnreadableChunkIsWrittenAsZerosInPlace) {
  std::vector<u32> clusters;
  for (u32 c = 100; c < 230; ++c) clusters.push_back(c);
  hand.Chain(clusters);
  for (u32 c : clusters) hand.WriteAt(c, 0, ClusterBytes(c));
  hand.WriteAt(2, 32 * 24, File("LARGE   BIN", 100, 130 * 2048));
  ASSERT_EQ(fs.BuildFileList(1), 0);
  volume.unreadable.insert(hand.ClusterSector(110));
  int result = -1;
  const Bytes bytes = RecoverBytes(&fs, Only("LARGE.BIN"), scratch.path().string(), &result);
  EXPECT_EQ(result, 0);
  Bytes expected(126 * 2048, 0);
  for (u32 c = 226; c < 230; ++c) {
    const Bytes b = ClusterBytes(c);
    expected.insert(expected.end(), b.begin(), b.end());
  }
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == expected);
}

TEST_F(FatQuickListTest, TheFilterKeepsOnlyTheNamesItAccepts) {
  NameStartsWithA filter;
  fs.SetFilter(&filter);
  ASSERT_EQ(fs.BuildFileList(1), 0);
  EXPECT_TRUE(NodesNamed(&fs, "A long name that takes three parts.txt").empty());
  EXPECT_TRUE(Only("New"));
}

TEST_F(FatQuickListTest, ACancelKeepsWhatWasListed) {
  testsupport::SpyProgress spy;
  spy.cancelAtCall = 1;
  fs.SetProgress(&spy);
  ASSERT_EQ(fs.BuildFileList(1), 0);
  EXPECT_TRUE(Only("New"));
  EXPECT_TRUE(NodesNamed(&fs, "INNER.TXT").empty());
  EXPECT_EQ(spy.calls.front(), "phase 2");
  fs.SetProgress(nullptr);
}

TEST_F(FatQuickListTest, RefusesTracksWithoutAUsableFat32) {
  KFatFileSystem bare;
  EXPECT_EQ(bare.BuildFileList(1), 87);  // no volume

  TestImageVolume blank(100);
  KFatFileSystem none;
  none.SetVolume(&blank);
  EXPECT_EQ(none.BuildFileList(1), 87);
  EXPECT_EQ(none.GetNodeTable().GetCount(), 0);

  // Both table copies fail their checks.
  hand.SetFat(40, 41);
  hand.SetFat(41, 40);
  EXPECT_EQ(fs.BuildFileList(1), 87);
  EXPECT_EQ(fs.GetNodeTable().GetCount(), 0);

  // A first sector that cannot be read.
  TestImageVolume badStart(100);
  badStart.unreadable.insert(0);
  KFatFileSystem reader;
  reader.SetVolume(&badStart);
  EXPECT_EQ(reader.BuildFileList(1), 87);
}

TEST_F(FatQuickListTest, ACopyOneWithALoopAndCrossLinksGivesWayToCopyTwo) {
  hand.SetFat(60, 61, 1);
  hand.SetFat(61, 60, 1);
  hand.SetFat(62, 13, 1);  // 12's directory chain and 62 both lead to 13... and 12 to 16
  ASSERT_EQ(fs.BuildFileList(1), 0);
  EXPECT_EQ(fs.GetFatEntry(60), 0u);
  EXPECT_TRUE(Only("SECOND.TXT"));
}

// ---- Full Scan candidates rebuilt from directory sectors ----

namespace {

// A trimmed FAT32 file system's directories, its data area at sector kLooseData, after
// a Full Scan: "." directories in clusters 5 and 8, and directory sectors no chain
// reaches in clusters 20 and 22. The file system ends behind the highest cluster its
// "." directories' entries reach, here cluster 40.
constexpr u64 kLooseData = 40;
u64 LooseAt(u32 cluster) { return kLooseData + cluster - 2; }

struct LooseDirectoriesScanned {
  LooseDirectoriesScanned() {
    volume.WriteBytes(LooseAt(5), 0, Join(Cat({DotEntries(5, 0), {File("IN5     TXT", 6, 10)}})));
    volume.WriteBytes(LooseAt(8), 0, Join(Cat({DotEntries(8, 0), {File("IN8     TXT", 39, 10)}})));
    volume.WriteBytes(LooseAt(20), 0, Join({File("A20     TXT", 30, 10), File("B20     TXT", 31, 10),
                                            File("C20     TXT", 32, 10)}));
    volume.WriteBytes(LooseAt(22), 0, Join({File("A22     TXT", 33, 10), File("B22     TXT", 34, 10),
                                            File("C22     TXT", 35, 10)}));
    fs.SetVolume(&volume);
    RunFullScan(&fs, &volume, &stats);
  }

  TestImageVolume volume{3000};
  KFatFileSystem fs;
  ScanStats stats;
};

}  // namespace

TEST(FatCandidateList, DirectorySectorsNoChainReachedBecomeRootFolders) {
  LooseDirectoriesScanned loose;
  KFatFileSystem& fs = loose.fs;
  const ScanStats& stats = loose.stats;
  ASSERT_EQ(fs.GetCandidates().size(), 1u);
  EXPECT_EQ(fs.GetCandidates()[0].dataStart, kLooseData);
  EXPECT_EQ(fs.GetCandidates()[0].sectorsPerCluster, 1);
  EXPECT_EQ(fs.GetCandidates()[0].type, 11u);
  EXPECT_EQ(fs.GetCandidates()[0].totalSectors, 40u);
  EXPECT_EQ(stats.counts[1], 2u);
  EXPECT_EQ(stats.counts[2], 2u);

  ASSERT_EQ(fs.BuildFileList(0), 0);
  EXPECT_STREQ(fs.GetNodeTable().GetAt(0)->name, "FAT32 file system");
  FileNode* first = NodesNamed(&fs, "$Root00001").at(0);
  FileNode* second = NodesNamed(&fs, "$Root00002").at(0);
  EXPECT_EQ(first->id, 20u);
  EXPECT_EQ(first->parentId, 1u);
  EXPECT_EQ(first->status, 8);
  EXPECT_EQ(first->flags, 0x85);
  EXPECT_EQ(second->id, 22u);
  KFileTree tree;
  ASSERT_EQ(fs.BuildTree(&tree), 0);
  const auto paths = TreePaths(&tree);
  EXPECT_TRUE(paths.count("/Lost Files/$Root00001/A20.TXT"));
  EXPECT_TRUE(paths.count("/Lost Files/$Root00002/C22.TXT"));
  // The "." directories' own entries, whose folders' entries were not found, go
  // under folders the tree builder invents.
  EXPECT_EQ(NodesNamed(&fs, "IN5.TXT").at(0)->parentId, 5u);
  EXPECT_EQ(NodesNamed(&fs, "IN8.TXT").at(0)->parentId, 8u);
}

TEST(FatCandidateList, ARebuiltFat16ListsTheSectorsBeforeItsDataAreaAsRoot) {
  // Entries reaching cluster 300,010 make the file system 300,010 sectors long, and
  // three children of the root make it FAT16.
  TestImageVolume volume(400000);
  const u64 data = 1000;
  const auto at = [&](u32 cluster) { return data + cluster - 2; };
  volume.WriteBytes(data - 10, 0, Join({File("ROOT1   TXT", 40, 10), File("ROOT2   TXT", 41, 10),
                                        File("ROOT3   TXT", 42, 10)}));
  volume.WriteBytes(at(5), 0, Join(Cat({DotEntries(5, 0), {File("BIG     BIN", 299990, 20 * 2048)}})));
  volume.WriteBytes(at(8), 0, Join(DotEntries(8, 0)));
  volume.WriteBytes(at(11), 0, Join(DotEntries(11, 0)));
  volume.WriteBytes(at(14), 0, Join(DotEntries(14, 0)));  // the first "." counts no child
  KFatFileSystem fs;
  fs.SetVolume(&volume);
  ScanStats stats;
  RunFullScan(&fs, &volume, &stats);
  ASSERT_FALSE(fs.GetCandidates().empty());
  const FatFsInfo& best = fs.GetCandidates()[0];
  EXPECT_EQ(best.dataStart, data);
  EXPECT_EQ(best.type, 6u);
  EXPECT_EQ(best.totalSectors, 300010u);
  EXPECT_EQ(best.rootChildren, 3u);

  ASSERT_EQ(fs.BuildFileList(0), 0);
  EXPECT_EQ(fs.GetGeometry().rootStart, data - 64);
  EXPECT_EQ(fs.GetGeometry().rootSectors, 64);
  for (const char* name : {"ROOT1.TXT", "ROOT2.TXT", "ROOT3.TXT"}) {
    ASSERT_EQ(NodesNamed(&fs, name).size(), 1u) << name;
    EXPECT_EQ(NodesNamed(&fs, name)[0]->parentId, 0u) << name;
  }
  EXPECT_EQ(fs.BuildFileList(1), 87);  // only candidate 0 exists
  EXPECT_EQ(fs.BuildFileList(-1), 87);
}

TEST(FatCandidateList, ListingCandidatesNeedsDirectorySectors) {
  TestImageVolume volume(6000);
  HandFat32 hand(&volume, 0);
  hand.WriteBootSectors();
  hand.WriteEntries(2, {ShortEntry("ONLY    TXT", 0x20, 5, 10)});
  KFatFileSystem fs;
  fs.SetVolume(&volume);
  fs.Begin_ScanFS();
  const Bytes boot = volume.ReadBack(0, 1);
  fs.ScanSectors(nullptr, 0, boot.data(), 1);
  fs.End_ScanFS();
  ASSERT_EQ(fs.GetCandidates().size(), 1u);
  EXPECT_EQ(fs.BuildFileList(0), 1627);
}

TEST(FatCandidateList, ACancelKeepsTheNodesMadeSoFar) {
  TestImageVolume volume(3000);
  const u64 data = 40;
  volume.WriteBytes(data + 3, 0, Join(Cat({DotEntries(5, 0), {File("IN5     TXT", 6, 10)}})));
  volume.WriteBytes(data + 6, 0, Join(Cat({DotEntries(8, 0), {File("IN8     TXT", 9, 10)}})));
  KFatFileSystem fs;
  fs.SetVolume(&volume);
  ScanStats stats;
  RunFullScan(&fs, &volume, &stats);
  testsupport::SpyProgress spy;
  spy.cancelAtCall = 1;
  fs.SetProgress(&spy);
  ASSERT_EQ(fs.BuildFileList(0), 0);
  EXPECT_EQ(NodesNamed(&fs, "IN5.TXT").size(), 1u);
  EXPECT_TRUE(NodesNamed(&fs, "IN8.TXT").empty());
  fs.SetProgress(nullptr);
}

TEST(FatCandidateList, AnUnreadableDirectoryIsPassedOverAndTheNextListed) {
  LooseDirectoriesScanned loose;
  KFatFileSystem& fs = loose.fs;
  ASSERT_EQ(fs.GetCandidates().size(), 1u);

  // The first directory no chain reached fails to read while listing.
  loose.volume.unreadable.insert(LooseAt(20));
  ASSERT_EQ(fs.BuildFileList(0), 0);
  EXPECT_TRUE(NodesNamed(&fs, "A20.TXT").empty());
  for (const char* name : {"A22.TXT", "B22.TXT", "C22.TXT", "IN5.TXT", "IN8.TXT"}) {
    EXPECT_EQ(NodesNamed(&fs, name).size(), 1u) << name;
  }
  // The folder made for the directory that was read is the first one.
  ASSERT_EQ(NodesNamed(&fs, "$Root00001").size(), 1u);
  EXPECT_EQ(NodesNamed(&fs, "$Root00001")[0]->id, 22u);
  EXPECT_TRUE(NodesNamed(&fs, "$Root00002").empty());
  KFileTree tree;
  ASSERT_EQ(fs.BuildTree(&tree), 0);
  EXPECT_TRUE(TreePaths(&tree).count("/Lost Files/$Root00001/C22.TXT"));
}
