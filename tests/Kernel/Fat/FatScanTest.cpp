// The Full Scan sieve: boot sectors, "." directory sectors and directory-like
// sectors, the candidates they make, and what End_ScanFS keeps and in which order.
#include <gtest/gtest.h>

#include <random>

#include "Kernel/Fat/FatCandidateList.h"
#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/FileSystem/IFileSystem.h"

using namespace fat;
using namespace fattest;

namespace {

Bytes Sector(const std::vector<Bytes>& entries) {
  Bytes s = Join(entries);
  s.resize(2048, 0);
  return s;
}

Bytes DotSector(u32 cluster, u32 parent, const std::vector<Bytes>& more = {}) {
  std::vector<Bytes> entries = DotEntries(cluster, parent);
  entries.insert(entries.end(), more.begin(), more.end());
  return Sector(entries);
}

Bytes File(const char* name, u32 cluster, u32 size) { return ShortEntry(name, 0x20, cluster, size); }

// Tests start with a scan already begun over a 5000-sector volume. The volume has to be set before
// Begin_ScanFS, which fails without one, and it is declared before the reader so that it is
// destroyed after it. The counts in stats add up over the Scan calls of a test.
class FatScanTest : public ::testing::Test {
 protected:
  explicit FatScanTest(u64 sectors = 5000) : volume(sectors) {
    fs.SetVolume(&volume);
    EXPECT_EQ(fs.Begin_ScanFS(), 0);
  }
  void Scan(u32 sector, const Bytes& data) { EXPECT_EQ(fs.ScanSectors(&stats, sector, data.data(), 1), 0); }
  const std::vector<FatFsInfo>& Candidates() { return fs.GetCandidates(); }

  FatTestVolume volume;
  KFatFileSystem fs;
  ScanStats stats;
};

}  // namespace

TEST(FatScanStart, NeedsAVolume) {
  KFatFileSystem fs;
  EXPECT_EQ(fs.Begin_ScanFS(), 16);
  const Bytes data(2048, 0);
  EXPECT_EQ(fs.ScanSectors(nullptr, 0, data.data(), 1), 17);
  int count = -1;
  EXPECT_EQ(fs.GetFsCount(&count), 1);
  EXPECT_EQ(count, 0);
}

TEST_F(FatScanTest, TheFirstDotSectorMakesACandidatePerClusterSize) {
  Scan(1000, DotSector(3, 0, {File("FILE    TXT", 10, 5000)}));
  // A "." entry tells its own cluster but not the cluster size, so each power of two from 1 to 128
  // gives a possible data start: sector - size * (cluster - 2). For cluster 3 in sector 1000 that
  // is 999 with size 1 and 872 with size 128.
  const u64 dataStarts[] = {999, 998, 996, 992, 984, 968, 936, 872};
  // End of the file at cluster 10: 5000 bytes take three sectors of 2048, hence three clusters of
  // size 1 (13), two of size 2 (12) and one of the larger sizes (11).
  const u32 clusterEnds[] = {13, 12, 11, 11, 11, 11, 11, 11};
  ASSERT_EQ(Candidates().size(), 8u);
  for (size_t i = 0; i < 8; ++i) {
    const FatFsInfo& c = Candidates()[i];
    EXPECT_EQ(c.recordSize, 212);
    EXPECT_EQ(c.type, 11u);
    EXPECT_EQ(c.sectorsPerCluster, 1 << i);
    EXPECT_EQ(c.dataStart, dataStarts[i]);
    EXPECT_EQ(c.startSector, dataStarts[i]);
    EXPECT_EQ(c.totalSectors, 5000 - dataStarts[i]);
    EXPECT_EQ(c.rootStart, kNoSector);
    EXPECT_EQ(c.fat1Start, kNoSector);
    EXPECT_EQ(c.fat2Start, kNoSector);
    EXPECT_EQ(c.sectorsPerFat, 0u);
    EXPECT_EQ(c.dotDirectoryCount, 1u);
    EXPECT_EQ(c.fileCount, 1u);
    // The "." sector that makes a candidate adds neither score nor root child, though its parent
    // is 0; the 1 comes from the file.
    EXPECT_EQ(c.score, 1u);
    EXPECT_EQ(c.rootChildren, 0u);
    EXPECT_EQ(c.highestClusterEnd, clusterEnds[i]);
  }
  ASSERT_EQ(fs.GetDirSectorRecords().size(), 1u);
  EXPECT_EQ(fs.GetDirSectorRecords()[0].isDot, 1);
  EXPECT_EQ(fs.GetDirSectorRecords()[0].sector, 1000u);
  EXPECT_EQ(fs.GetDirSectorRecords()[0].cluster, 3u);
  EXPECT_EQ(stats.counts[1], 1u);
  EXPECT_EQ(stats.counts[3], 8u);

  // A later "." sector that fits one of them strengthens it instead.
  Scan(1010, DotSector(13, 0));
  ASSERT_EQ(Candidates().size(), 8u);
  // 1010 - 1 * (13 - 2) = 999 hits the candidate of size 1, while size 2 gives 988, which fits
  // none. One hit is enough to keep new candidates from being made, and it adds 10 to the score.
  EXPECT_EQ(Candidates()[0].dotDirectoryCount, 2u);
  EXPECT_EQ(Candidates()[0].score, 11u);
  EXPECT_EQ(Candidates()[0].rootChildren, 1u);
  for (size_t i = 1; i < 8; ++i) EXPECT_EQ(Candidates()[i].dotDirectoryCount, 1u) << i;
  EXPECT_EQ(stats.counts[1], 2u);
}

// Data clusters are numbered from 2, so 0 and 1 give no data start. The sectors are still recorded
// as directory sectors.
TEST_F(FatScanTest, ADotEntryNamingClusterZeroOrOneMakesNoCandidate) {
  Scan(1000, DotSector(0, 0));
  Scan(1001, DotSector(1, 0));
  EXPECT_TRUE(Candidates().empty());
  ASSERT_EQ(fs.GetDirSectorRecords().size(), 2u);
  EXPECT_EQ(fs.GetDirSectorRecords()[1].cluster, 1u);
  // A cluster too far out for the sector gives only the sizes that fit.
  Scan(100, DotSector(60, 0));
  // 100 - 1 * 58 = 42 lies on the volume, but size 2 would already put the data start at -16.
  ASSERT_EQ(Candidates().size(), 1u);
  EXPECT_EQ(Candidates()[0].dataStart, 42u);
}

// Without a "." entry a sector is judged by its entries. An invalid first entry rejects it at
// once; otherwise three valid ones are enough beside four bad ones, but not beside five. A lone
// entry passes with 0x3FFFFFFF bytes, but not with 1 GiB or when empty.
TEST_F(FatScanTest, DirectoryLikeSectors) {
  const Bytes good1 = File("ONE     TXT", 20, 100);
  const Bytes good2 = File("TWO     TXT", 21, 100);
  const Bytes good3 = File("THREE   TXT", 22, 100);
  const Bytes bad = File("B*D     TXT", 20, 100);
  const struct {
    const char* what;
    std::vector<Bytes> entries;
    bool directoryLike;
  } cases[] = {
      {"three valid entries", {good1, good2, good3}, true},
      {"an invalid first entry stops the look", {bad, good1, good2, good3}, false},
      {"three valid of seven seen", {good1, good2, good3, bad, bad, bad, bad}, true},
      {"three valid of eight seen", {good1, good2, good3, bad, bad, bad, bad, bad}, false},
      {"two valid entries", {good1, good2}, false},
      {"one entry of 0x3FFFFFFF bytes", {File("BIG     BIN", 20, 0x3FFFFFFF)}, true},
      {"one entry of 1 GiB", {File("BIG     BIN", 20, 0x40000000)}, false},
      {"one empty entry", {File("NIL     BIN", 0, 0)}, false},
      {"long-name parts count as entries", {LongNameParts(u"Name")[0], good1, good2}, true},
  };
  u32 sector = 2000;
  for (const auto& c : cases) {
    const size_t before = fs.GetDirSectorRecords().size();
    Scan(sector, Sector(c.entries));
    EXPECT_EQ(fs.GetDirSectorRecords().size() - before, c.directoryLike ? 1u : 0u) << c.what;
    if (c.directoryLike) {
      EXPECT_EQ(fs.GetDirSectorRecords().back().isDot, 0);
      EXPECT_EQ(fs.GetDirSectorRecords().back().sector, sector);
      EXPECT_EQ(fs.GetDirSectorRecords().back().cluster, 0u);
    }
    sector += 10;
  }
  EXPECT_EQ(stats.counts[2], 4u);
}

TEST_F(FatScanTest, TheFirstClusterOfTheLastDotDirectoryCountsIntoItsCandidates) {
  Scan(1000, DotSector(3, 0));
  const Bytes three = Sector({File("ONE     TXT", 20, 100), File("TWO     TXT", 21, 100),
                              File("THREE   TXT", 22, 100)});
  Scan(1001, three);  // within the first cluster of every size but 1
  Scan(1002, three);  // every size from 4
  Scan(1500, three);  // beyond every first cluster
  // Sector 1001 lies in the cluster that starts at 1000 for sizes from 2, sector 1002 for sizes
  // from 4, and 1500 for none, as size 128 ends at 1127. Three entries a time give 0, 3 and 6.
  const u32 files[] = {0, 3, 6, 6, 6, 6, 6, 6};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Candidates()[i].fileCount, files[i]) << i;
  EXPECT_EQ(fs.GetDirSectorRecords().size(), 4u);
}

TEST_F(FatScanTest, ABootSectorAndItsBackupGiveThreeCandidates) {
  HandFat32 hand(&volume, 100);
  hand.WriteBootSectors();
  hand.WriteEntries(2, {ShortEntry("ORVANE     ", 0x08, 0, 0), File("ROOT    TXT", 5, 3000)});
  Scan(100, volume.ReadBack(100, 1));
  Scan(106, volume.ReadBack(106, 1));
  // A boot sector may be the main one or its backup six sectors later, so the one at 100 gives
  // starts 100 and 94. The one at 106 gives 106 and again 100, which exists already: three in all.
  ASSERT_EQ(Candidates().size(), 3u);
  EXPECT_EQ(Candidates()[0].startSector, 100u);
  EXPECT_EQ(Candidates()[1].startSector, 94u);
  EXPECT_EQ(Candidates()[2].startSector, 106u);
  EXPECT_EQ(stats.counts[0], 2u);
  // The one whose root directory is where the boot sector says counts its entries
  // that are not directories: the file and the label.
  EXPECT_EQ(Candidates()[0].label, "ORVANE");
  EXPECT_EQ(Candidates()[0].fileCount, 2u);
  // A candidate from a boot sector begins with a score of 1000, and the two counted entries add
  // one each.
  EXPECT_EQ(Candidates()[0].score, 1002u);
  // 3000 bytes from cluster 5 take two clusters of one sector, so the end is 7.
  EXPECT_EQ(Candidates()[0].highestClusterEnd, 7u);
  EXPECT_EQ(Candidates()[1].score, 1000u);
  EXPECT_EQ(Candidates()[2].score, 1000u);
  EXPECT_TRUE(fs.GetDirSectorRecords().empty());

  // What End_ScanFS keeps: the two without files or "." sectors go.
  fs.End_ScanFS();
  ASSERT_EQ(Candidates().size(), 1u);
  EXPECT_EQ(Candidates()[0].startSector, 100u);
  int count = 0;
  EXPECT_EQ(fs.GetFsCount(&count), 1);
  EXPECT_EQ(count, 1);
  FsInfo info;
  EXPECT_EQ(fs.GetFsInfo(0, &info), 1);
  EXPECT_EQ(info.startSector, 100u);
  EXPECT_EQ(info.recordSize, 212);
  EXPECT_EQ(fs.GetFsInfo(1, &info), 0);
  EXPECT_EQ(fs.GetFsInfo(-1, &info), 0);
  EXPECT_EQ(fs.GetFsInfo(0, nullptr), 0);
}

TEST_F(FatScanTest, ABootSectorAtZeroAndItsBackupAtSixGiveTwoCandidates) {
  HandFat32 hand(&volume, 0);
  hand.WriteBootSectors();
  Scan(0, volume.ReadBack(0, 1));
  Scan(6, volume.ReadBack(6, 1));
  // Read as a backup, sector 0 would mean a start at -6, so it gives one candidate; sector 6 adds
  // 6 and finds 0 already there.
  ASSERT_EQ(Candidates().size(), 2u);
  EXPECT_EQ(Candidates()[0].startSector, 0u);
  EXPECT_EQ(Candidates()[1].startSector, 6u);
}

TEST_F(FatScanTest, DotSectorsOfABootFileSystemMatchItsCandidate) {
  HandFat32 hand(&volume, 100);
  hand.WriteBootSectors();
  Scan(100, volume.ReadBack(100, 1));
  const u64 data = hand.dataStart;
  // With one sector per cluster, cluster 5 lies 5 - 2 = 3 sectors into the data area and cluster
  // 10 lies 8 in, so both point back to the boot sector's data start.
  Scan(static_cast<u32>(data + 3), DotSector(5, 0, {File("A       TXT", 6, 10)}));
  Scan(static_cast<u32>(data + 8), DotSector(10, 5));
  const FatFsInfo& boot = Candidates()[0];
  EXPECT_EQ(boot.dotDirectoryCount, 2u);
  EXPECT_EQ(boot.rootChildren, 1u);
  // 1000 for the boot sector, 10 for each of the two "." sectors and 1 for the file.
  EXPECT_EQ(boot.score, 1000u + 20 + 1);
  EXPECT_EQ(boot.fileCount, 1u);
  fs.End_ScanFS();
  EXPECT_EQ(Candidates()[0].startSector, 100u);
}

// A candidate rebuilt from "." sectors first claims the rest of the volume. It is cut to cluster
// end times cluster size if that fits, as 70000 * 128 = 8,960,000 sectors does. With three root
// children the cut size also decides the type (1, 6 or 11); with two the type stays 11.
TEST(FatCandidateEnd, RebuiltCandidatesAreTrimmedRetypedOrDropped) {
  const u64 volumeSectors = 10'000'000;
  const auto rebuilt = [&](u64 start, i16 spc, u32 clusterEnd, u32 dots, u32 rootChildren) {
    FatFsInfo c;
    c.type = 11;
    c.sectorsPerCluster = spc;
    c.startSector = c.dataStart = start;
    c.totalSectors = volumeSectors - start;
    c.highestClusterEnd = clusterEnd;
    c.dotDirectoryCount = dots;
    c.rootChildren = rootChildren;
    return c;
  };
  std::vector<FatFsInfo> list = {
      rebuilt(1000, 1, 200000, 5, 3),      // 200,000 sectors: FAT12
      rebuilt(1000, 1, 200000, 5, 2),      // two root children: stays FAT32
      rebuilt(1000, 2, 150000, 5, 3),      // 300,000 sectors: FAT16
      rebuilt(1000, 128, 70000, 5, 3),     // 8,960,000 sectors: stays FAT32
      rebuilt(1000, 1, 0x7FFFFFFF, 5, 3),  // would run off the volume: not trimmed
      rebuilt(1000, 1, 10, 1, 3),          // one "." sector: dropped
  };
  FatFsInfo boot;
  boot.type = 11;
  boot.startSector = 0;
  boot.dataStart = 300;
  boot.totalSectors = 5000;
  list.push_back(boot);  // nothing counted: dropped
  boot.fileCount = 1;
  list.push_back(boot);  // kept
  KProgressClient progress;
  TrimAndDropCandidates(&list, volumeSectors, &progress);
  // Eight go in; the rebuilt one with a single "." sector and the boot one with nothing counted go
  // out, and the rest keep their order.
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].totalSectors, 200000u);
  EXPECT_EQ(list[0].type, 1u);
  EXPECT_EQ(list[1].type, 11u);
  EXPECT_EQ(list[2].totalSectors, 300000u);
  EXPECT_EQ(list[2].type, 6u);
  EXPECT_EQ(list[3].totalSectors, 8960000u);
  EXPECT_EQ(list[3].type, 11u);
  EXPECT_EQ(list[4].totalSectors, volumeSectors - 1000);
  EXPECT_EQ(list[4].type, 11u);
  EXPECT_EQ(list[5].fileCount, 1u);
}

TEST(FatCandidateEnd, OrderIsByDotSectorsThenFilesWithEarlierFirstAmongEquals) {
  std::vector<FatFsInfo> list;
  const u32 counts[][2] = {{2, 5}, {3, 1}, {3, 9}, {2, 7}, {3, 9}, {0, 50}, {3, 1}};
  for (size_t i = 0; i < std::size(counts); ++i) {
    FatFsInfo c;
    c.dotDirectoryCount = counts[i][0];
    c.fileCount = counts[i][1];
    // startSector carries the original position, so the result shows which of two equals came
    // first: 2 before 4, and 1 before 6.
    c.startSector = i;
    list.push_back(c);
  }
  KProgressClient progress;
  OrderCandidates(&list, &progress);
  const u64 order[] = {2, 4, 1, 6, 3, 0, 5};
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].startSector, order[i]) << i;
}

// The sieve finds candidates through an index; a model that searches the list from
// its start for every "." sector, as a plain reading of the rules does, must give
// the same candidates with the same counts.
TEST(FatScanEquivalence, IndexedCandidateSearchMatchesALinearSearch) {
  struct Model {
    u64 dataStart;
    i32 spc;
    u32 dots;
  };
  std::mt19937 random(7);
  FatTestVolume volume(1u << 22);
  KFatFileSystem fs;
  fs.SetVolume(&volume);
  fs.Begin_ScanFS();
  std::vector<Model> model;
  ScanStats stats;
  u32 sector = 500;
  for (int i = 0; i < 3000; ++i) {
    sector += 1 + random() % 40;
    // Clusters from a few file systems, and some from nowhere.
    const u32 fsPick = random() % 4;
    // Picks 0 to 2 turn the data-start formula round for starts near 0, 400 and 800 with cluster
    // sizes 1, 2 and 4, so their sectors keep meeting the same candidates. Pick 3 takes a random
    // cluster.
    const u32 cluster = fsPick == 3 ? 2 + random() % 100000 : (sector - 400 * fsPick) / (1u << fsPick) + 2;
    const Bytes data = DotSector(cluster, 0);
    fs.ScanSectors(&stats, sector, data.data(), 1);

    bool matched = false;
    for (u32 spc = 1; spc <= 128; spc *= 2) {
      // A negative start would lie before the volume and is no candidate. The product is taken in
      // 64 bits, as size times cluster can exceed 32.
      const i64 d = static_cast<i64>(sector) - static_cast<i64>(u64{spc} * (cluster - 2u));
      if (d < 0) continue;
      for (Model& m : model) {
        if (m.dataStart == static_cast<u64>(d) && m.spc == static_cast<i32>(spc)) {
          ++m.dots;
          matched = true;
          break;
        }
      }
    }
    // New candidates are made only when no size matched, and in ascending size; the comparison by
    // index below depends on that order.
    if (!matched) {
      for (u32 spc = 1; spc <= 128; spc *= 2) {
        const i64 d = static_cast<i64>(sector) - static_cast<i64>(u64{spc} * (cluster - 2u));
        if (d >= 0) model.push_back({static_cast<u64>(d), static_cast<i32>(spc), 1});
      }
    }
  }
  const std::vector<FatFsInfo>& found = fs.GetCandidates();
  ASSERT_EQ(found.size(), model.size());
  size_t strengthened = 0;
  for (size_t i = 0; i < model.size(); ++i) {
    EXPECT_EQ(found[i].dataStart, model[i].dataStart) << i;
    EXPECT_EQ(found[i].sectorsPerCluster, model[i].spc) << i;
    EXPECT_EQ(found[i].dotDirectoryCount, model[i].dots) << i;
    strengthened += model[i].dots > 1;
  }
  // Guards against a run in which hardly any sector met an existing candidate, which would leave
  // the search untested.
  EXPECT_GT(strengthened, 3u);
}
