// Boot-sector acceptance, geometry, and the file allocation table: entries, the
// signature and range check, the cross-link and loop check, and loading a copy.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/Fat/KFatTable.h"

using namespace fat;
using namespace fattest;

namespace {

// A table of entry values for a type, packed as that type stores them.
std::unique_ptr<KFatTable> MakeTable(int type, const std::vector<u32>& entries, u32 count = 0) {
  auto table = std::make_unique<KFatTable>();
  table->SetType(type);
  // A count of 0 stands for the number of entries given, so a table with a true count of 0 needs
  // its own SetEntryCount(0) afterwards, as ChainCheck does. A larger count makes a table whose
  // last entries have no bytes behind them.
  table->SetEntryCount(count ? count : static_cast<u32>(entries.size()));
  Bytes bytes;
  if (type == kTypeFat12) {
    // Three bytes hold two entries; the size is rounded up with a byte to spare, so bytes[at + 1]
    // stays inside the buffer for the last entry too.
    bytes.assign((entries.size() * 3 + 1) / 2 + 1, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
      const size_t at = i * 3 / 2;
      const u16 v = static_cast<u16>(entries[i] & 0xFFF);
      // An odd entry shares its first byte with the entry before it, so the masks keep the
      // neighbour's four bits. Entry 3 with value 4 lands at byte 3 * 3 / 2 = 4: its low four bits
      // become 0x40 there and its upper eight bits, 0, go to byte 5.
      if (i & 1) {
        bytes[at] = static_cast<u8>((bytes[at] & 0x0F) | ((v << 4) & 0xF0));
        bytes[at + 1] = static_cast<u8>(v >> 4);
      } else {
        bytes[at] = static_cast<u8>(v);
        bytes[at + 1] = static_cast<u8>((bytes[at + 1] & 0xF0) | (v >> 8));
      }
    }
  } else {
    const size_t width = type == kTypeFat16 ? 2 : 4;
    bytes.assign(entries.size() * width, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
      // Lowest byte first, whatever the host's byte order; for FAT16 the upper half of the u32 is
      // dropped.
      for (size_t b = 0; b < width; ++b) bytes[i * width + b] = static_cast<u8>(entries[i] >> (8 * b));
    }
  }
  u8* data = table->Allocate(bytes.size());
  std::copy(bytes.begin(), bytes.end(), data);
  return table;
}

// Entries 0 and 1 are no clusters: they hold the F8 media byte and the all-ones mark that
// CheckSignature wants. Whatever is appended therefore starts at cluster 2.
std::vector<u32> Fat32Start() { return {0x0FFFFFF8, 0x0FFFFFFF}; }

// The chain check as a literal walk from every cluster without a predecessor,
// quadratic on long chains; the reader's check must answer the same.
int LiteralChainCheck(const KFatTable& table) {
  const u32 count = table.GetEntryCount();
  if (count == 0) return 0;
  const u32 endAbove = KFatTable::EndMarkAbove(table.GetType());
  // 0 means no predecessor seen yet. It cannot be mistaken for a real one, because walks start at
  // cluster 2 or above and stop at a 0 entry.
  std::vector<u32> predecessor(count, 0);
  for (u32 i = 2; i < count; ++i) {
    // A cluster that an earlier walk reached was already followed to its end from there, so it
    // need not start a walk of its own.
    if (predecessor[i] != 0) continue;
    u32 c = i;
    u32 steps = 0;
    while (steps < count) {
      // A link is used as an index into predecessor without a range check, so callers must pass
      // tables whose links are all below the count. The random test builds only such links.
      const u32 e = table.GetEntry(c);
      if (e == 0 || e > endAbove) break;
      // Meeting the same predecessor again is no error: in a chain running backwards, 3 to 2 is
      // walked from 3 and then again from 4. Only a different predecessor means that two clusters
      // lead to one.
      if (predecessor[e] == 0) {
        predecessor[e] = c;
      } else if (predecessor[e] != c) {
        return 0;
      }
      c = e;
      ++steps;
    }
    // Catches a pure loop, where each cluster has just one predecessor. With a count of 6 the
    // longest clean chain, 2 to 5, takes 3 steps, below 6 - 2 = 4, while a loop runs on until the
    // step limit of 6.
    if (steps >= count - 2) return 0;
  }
  return 1;
}

}  // namespace

TEST(FatTable, EntriesOfEachType) {
  // FAT12: F8 FF FF 03 40 00 05 F0 FF holds FF8, FFF, 003, 004, 005, FFF.
  auto fat12 = MakeTable(kTypeFat12, {0xFF8, 0xFFF, 3, 4, 5, 0xFFF});
  const u8* raw = fat12->GetData();
  EXPECT_EQ(raw[0], 0xF8);
  EXPECT_EQ(raw[3], 0x03);
  EXPECT_EQ(raw[4], 0x40);
  const u32 expected12[] = {0xFF8, 0xFFF, 3, 4, 5, 0xFFF};
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(fat12->GetEntry(i), expected12[i]) << i;

  auto fat16 = MakeTable(kTypeFat16, {0xFFF8, 0xFFFF, 0x1234});
  EXPECT_EQ(fat16->GetEntry(2), 0x1234u);
  // FAT32 entries keep all 32 bits.
  auto fat32 = MakeTable(kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 0xF0000003});
  EXPECT_EQ(fat32->GetEntry(2), 0xF0000003u);
  EXPECT_EQ(fat32->GetEntry(3), 0u);  // not below the count

  // Entries the count admits but the bytes do not hold read as 0.
  auto shortTable = MakeTable(kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 7}, 1000);
  EXPECT_EQ(shortTable->GetEntry(2), 7u);
  EXPECT_EQ(shortTable->GetEntry(999), 0u);
  // A count but no bytes at all: entries read as 0, yet both checks fail, so a table that was
  // never filled cannot pass for an empty but valid one.
  KFatTable none;
  none.SetType(kTypeFat32);
  none.SetEntryCount(10);
  EXPECT_EQ(none.GetEntry(2), 0u);
  EXPECT_EQ(none.CountUsedClusters(), 0u);
  EXPECT_EQ(none.CheckSignature(), 0);
  EXPECT_EQ(none.CheckChains(), 0);
}

// The count equals the number of entries listed, so in a table of four the value 4 is the first
// one out of range. A link must be at least 2, below the count and not its own index. The FAT32
// bad-cluster mark 0x0FFFFFF7 passes, while the values just below the marks, such as 0xFFF6 on
// FAT16, are refused as links out of range.
TEST(FatTable, SignatureAndRangeCheck) {
  const struct {
    const char* what;
    int type;
    std::vector<u32> entries;
    int pass;
  } cases[] = {
      {"FAT32 chains", kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 3, 0x0FFFFFFF, 0, 0x0FFFFFF7}, 1},
      {"FAT32 first entry F8 FF FF 0F", kTypeFat32, {0x0FFFFFF8, 0xFFFFFFFF, 0}, 1},
      {"FAT32 first bytes F8 FF FF FF", kTypeFat32, {0xFFFFFFF8, 0xFFFFFFFF, 0}, 1},
      {"FAT32 first bytes F0 FF FF 0F", kTypeFat32, {0x0FFFFFF0, 0x0FFFFFFF, 0}, 0},
      {"FAT32 entry 1 not all ones", kTypeFat32, {0x0FFFFFF8, 0x0FFFFF0F, 0}, 0},
      {"entry at the count", kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 4, 0}, 0},
      {"entry far beyond the count", kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 0x0FFFFFF6, 0}, 0},
      {"entry 1", kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 1, 0}, 0},
      {"entry names itself", kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 0, 3}, 0},
      {"FAT16", kTypeFat16, {0xFFF8, 0xFFFF, 3, 0xFFFF}, 1},
      {"FAT16 wrong media", kTypeFat16, {0xFFF0, 0xFFFF, 0}, 0},
      {"FAT16 end range", kTypeFat16, {0xFFF8, 0xFFFF, 0xFFF6}, 0},
      {"FAT12", kTypeFat12, {0xFF8, 0xFFF, 3, 0xFFF}, 1},
      {"FAT12 wrong media", kTypeFat12, {0xFF0, 0xFFF, 0}, 0},
      {"FAT12 end range", kTypeFat12, {0xFF8, 0xFFF, 0xFF6}, 0},
      {"other types pass", kTypeNtfs, {0, 1, 1, 1}, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeTable(c.type, c.entries)->CheckSignature(), c.pass) << c.what;
  }
}

// The first value of a tail belongs to cluster 2, so {4, 4, E, 0} links both 2 and 3 to 4. In {3,
// 4, 5, 3, 0} the walk goes 2, 3, 4, 5 and back to 3, which then has two predecessors, 2 and 5.
TEST(FatTable, ChainCheck) {
  const u32 E = 0x0FFFFFFF;
  const struct {
    const char* what;
    std::vector<u32> tail;  // entries from cluster 2 on
    int pass;
  } cases[] = {
      {"empty table", {0, 0, 0}, 1},
      {"separate chains", {3, 4, E, 6, E, 0}, 1},
      {"a chain running backwards", {E, 2, 3, 4, 5, 6}, 1},
      {"two clusters lead to one", {4, 4, E, 0}, 0},
      {"a loop", {3, 4, 2, 0}, 0},
      {"a cluster naming itself", {0, 3, 0}, 0},
      {"a chain into a loop", {3, 4, 5, 3, 0}, 0},
      {"a loop of one pair among chains", {E, 5, 4, 7, E, 0}, 0},
      {"a link to cluster 1", {1, 0}, 0},
      {"a link beyond the table", {9, 0}, 0},
      {"bad-cluster marks end chains", {0x0FFFFFF7, 2, 0}, 1},
  };
  for (const auto& c : cases) {
    std::vector<u32> entries = Fat32Start();
    entries.insert(entries.end(), c.tail.begin(), c.tail.end());
    const auto table = MakeTable(kTypeFat32, entries);
    EXPECT_EQ(table->CheckChains(), c.pass) << c.what;
  }
  auto empty = MakeTable(kTypeFat32, Fat32Start());
  // The entries are still there; the count of 0 alone must make the check fail.
  empty->SetEntryCount(0);
  EXPECT_EQ(empty->CheckChains(), 0);
}

TEST(FatTable, ChainCheckAgreesWithTheLiteralWalk) {
  // The fixed seed gives the same random sequence on each run, so the round number in a failure
  // message is enough to find the table again.
  std::mt19937 random(20240611);
  int failing = 0;
  for (int round = 0; round < 3000; ++round) {
    // At least 3, so that one real cluster exists and the modulo by count - 2 below never divides
    // by zero.
    const u32 count = 3 + random() % 40;
    std::vector<u32> entries = Fat32Start();
    for (u32 i = 2; i < count; ++i) {
      const u32 pick = random() % 10;
      if (pick < 3) {
        entries.push_back(0);
      } else if (pick < 5) {
        entries.push_back(0x0FFFFFFF);
      } else {
        entries.push_back(2 + random() % (count - 2));  // may cross-link or loop
      }
    }
    // Permutation-like tables, mostly clean, so both verdicts are common.
    if (round % 2 == 0) {
      std::vector<u32> order(count - 2);
      for (u32 i = 0; i < order.size(); ++i) order[i] = i + 2;
      std::shuffle(order.begin(), order.end(), random);
      // Even rounds discard the links drawn above; the random numbers spent on them still move the
      // sequence on.
      for (u32 i = 2; i < count; ++i) entries[i] = 0;
      for (size_t i = 0; i + 1 < order.size(); ++i) {
        // The shuffled order names each cluster once, so linking neighbours gives no cluster two
        // predecessors. About one link in six is cut, which splits the order into several chains.
        entries[order[i]] = random() % 6 == 0 ? 0x0FFFFFFF : order[i + 1];
      }
      // Linking the last cluster back to the first makes a loop only if no link between them was
      // cut; otherwise it just joins two chains and the table stays clean.
      entries[order.back()] = random() % 8 == 0 ? order.front() : 0x0FFFFFFF;
    }
    const auto table = MakeTable(kTypeFat32, entries);
    const int expected = LiteralChainCheck(*table);
    failing += expected == 0;
    ASSERT_EQ(table->CheckChains(), expected) << "round " << round;
  }
  // Agreement would prove little if nearly all tables had the same verdict, so each verdict must
  // come up in more than a tenth of the 3000 rounds.
  EXPECT_GT(failing, 300);
  EXPECT_LT(failing, 2700);
}

TEST(FatTable, UsedClustersLeaveOutFreeAndBadOnes) {
  const auto table = MakeTable(kTypeFat32, {0x0FFFFFF8, 0x0FFFFFFF, 3, 0x0FFFFFFF, 0, 0x0FFFFFF7, 0x0FFFFFFF});
  // Clusters 2, 3 and 6 count; 4 is free, 5 is marked bad, and entries 0 and 1 are not clusters
  // although they are not zero.
  EXPECT_EQ(table->CountUsedClusters(), 3u);
  const auto fat16 = MakeTable(kTypeFat16, {0xFFF8, 0xFFFF, 0xFFF7, 0xFFFF, 0});
  EXPECT_EQ(fat16->CountUsedClusters(), 1u);
}

// ---- Boot sectors and geometry through the reader ----

class FatBootTest : public ::testing::Test {
 protected:
  FatBootTest() : volume(10000) { fs.SetVolume(&volume); }
  int Parse(const Fat32Params& p, u32 sector, FatFsInfo* info) {
    // The boot sector is handed over from memory; the sector number only says where it is taken to
    // lie, and the positions of the tables and data follow from it.
    const Bytes boot = Fat32BootSector(p);
    return fs.ParseFat32BootSector(sector, boot.data(), info);
  }
  FatTestVolume volume;
  KFatFileSystem fs;
};

TEST_F(FatBootTest, AcceptsAFat32BootSectorAndPlacesItsParts) {
  Fat32Params p;
  p.sectorsPerCluster = 4;
  p.totalSectors32 = 8000;
  p.sectorsPerFat32 = 8;
  p.rootCluster = 5;
  HandFat32 hand(&volume, 100, p);
  hand.WriteEntries(5, {ShortEntry("MY LABEL   ", 0x08, 0, 0), ShortEntry("FILE    TXT", 0x20, 6, 10)});
  FatFsInfo info;
  ASSERT_EQ(Parse(p, 100, &info), 1);
  EXPECT_EQ(info.recordSize, 212);
  EXPECT_EQ(info.type, 11u);
  EXPECT_EQ(info.sectorsPerCluster, 4);
  EXPECT_EQ(info.startSector, 100u);
  EXPECT_EQ(info.totalSectors, 8000u);
  EXPECT_EQ(info.sectorsPerFat, 8u);
  // The first table lies 32 sectors after the boot sector, 100 + 32. Each table takes 8 sectors,
  // which puts the second at 140 and the data at 148.
  EXPECT_EQ(info.fat1Start, 132u);
  EXPECT_EQ(info.fat2Start, 140u);
  EXPECT_EQ(info.dataStart, 148u);
  // Cluster numbers start at 2, so root cluster 5 lies 3 clusters of 4 sectors into the data area,
  // at sector 160.
  EXPECT_EQ(info.rootStart, 148u + 4 * 3);
  EXPECT_EQ(info.rootSectors, 4u);
  EXPECT_EQ(info.label, "MY LABEL");
  EXPECT_EQ(info.score, 0u);

  p.fatCount = 1;
  // With a single table the data area moves up to where the second table was, 132 + 8 = 140.
  ASSERT_EQ(Parse(p, 100, &info), 1);
  EXPECT_EQ(info.fat2Start, kNoSector);
  EXPECT_EQ(info.dataStart, 140u);
}

TEST_F(FatBootTest, RefusesBootSectorsThatDoNotFit) {
  // Applies one change to otherwise default parameters, so each refusal below can be put down to
  // the one field named in its case.
  const auto with = [](auto change) {
    Fat32Params p;
    change(p);
    return p;
  };
  const struct {
    const char* what;
    Fat32Params params;
  } cases[] = {
      {"512 bytes per sector", with([](Fat32Params& p) { p.bytesPerSector = 512; })},
      {"3 sectors per cluster", with([](Fat32Params& p) { p.sectorsPerCluster = 3; })},
      {"0 sectors per cluster", with([](Fat32Params& p) { p.sectorsPerCluster = 0; })},
      {"no FAT", with([](Fat32Params& p) { p.fatCount = 0; })},
      {"three FATs", with([](Fat32Params& p) { p.fatCount = 3; })},
      {"no total", with([](Fat32Params& p) { p.totalSectors32 = 0; })},
      {"FAT sizes differ", with([](Fat32Params& p) { p.sectorsPerFat16 = 3; })},
      {"no FAT size", with([](Fat32Params& p) { p.sectorsPerFat32 = 0; })},
      {"root cluster 1", with([](Fat32Params& p) { p.rootCluster = 1; })},
      {"root cluster at the end", with([](Fat32Params& p) { p.rootCluster = 4096; })},
      {"beyond the volume", with([](Fat32Params& p) { p.totalSectors32 = 9901; })},
  };
  for (const auto& c : cases) {
    FatFsInfo info;
    EXPECT_EQ(Parse(c.params, 100, &info), 0) << c.what;
  }
  FatFsInfo info;
  Fat32Params sameSizes;
  // The 16-bit table size may be set as long as it agrees with the 32-bit one, here 4; the case
  // with 3 above is refused.
  sameSizes.sectorsPerFat16 = 4;
  EXPECT_EQ(Parse(sameSizes, 100, &info), 1);
  Fat32Params sixteenBitTotal;
  // A 16-bit total that is not zero wins over the 32-bit one. The 999999 would not fit on this
  // volume of 10000 sectors, so acceptance also shows that it was ignored.
  sixteenBitTotal.totalSectors16 = 5000;
  sixteenBitTotal.totalSectors32 = 999999;
  EXPECT_EQ(Parse(sixteenBitTotal, 100, &info), 1);
  EXPECT_EQ(info.totalSectors, 5000u);
  // A file system that ends exactly at the volume's end fits.
  Fat32Params toTheEnd;
  // 100 + 9900 is exactly the volume's 10000 sectors; the refused case above, with 9901, goes one
  // sector past it.
  toTheEnd.totalSectors32 = 9900;
  EXPECT_EQ(Parse(toTheEnd, 100, &info), 1);
  // Without a volume nothing is accepted.
  KFatFileSystem bare;
  const Bytes boot = Fat32BootSector(Fat32Params{});
  EXPECT_EQ(bare.ParseFat32BootSector(0, boot.data(), &info), 0);
}

TEST_F(FatBootTest, FatEntryCountsFromACandidate) {
  const struct {
    u32 type;
    u32 sectorsPerFat;
    u64 sectors;
    i16 sectorsPerCluster;
    // Sectors hold 2048 bytes: 4 of them give 2048 FAT32 entries, and one gives 2048 * 2 / 3 =
    // 1365 FAT12 entries. The results are capped: 100 FAT16 sectors would give 102400 but yield
    // 65535, 3 FAT12 sectors give 4095 rather than 4096, and a FAT32 size of 0xFFFFFFFF stops at
    // the 32-bit limit. With no table size the count comes from the clusters, 5000 / 4 + 2 = 1252.
    u32 entries;
  } cases[] = {
      {11, 4, 5000, 1, 2048},        {6, 100, 5000, 1, 65535}, {6, 10, 5000, 1, 10240},
      {1, 1, 5000, 1, 1365},         {1, 3, 5000, 1, 4095},    {11, 0, 5000, 4, 1252},
      {11, 0, 5000, 0, 5002},        {11, 0xFFFFFFFF, 5000, 1, 0xFFFFFFFF},
  };
  for (const auto& c : cases) {
    FatFsInfo info;
    info.type = c.type;
    info.sectorsPerFat = c.sectorsPerFat;
    info.totalSectors = c.sectors;
    info.sectorsPerCluster = c.sectorsPerCluster;
    fs.SetGeometryFromFsInfo(&info);
    EXPECT_EQ(fs.GetFat().GetEntryCount(), c.entries) << c.type << " " << c.sectorsPerFat;
    EXPECT_EQ(fs.GetGeometry().endSector, c.sectors);
    // A cluster size of 0 is raised to 1, which is why that case yields 5000 + 2 entries instead
    // of dividing by zero.
    EXPECT_GE(fs.GetGeometry().sectorsPerCluster, 1);
  }
}

TEST_F(FatBootTest, QuickScanGeometryNeedsAFat32BootSector) {
  Fat32Params p;
  p.sectorsPerCluster = 2;
  p.sectorsPerFat32 = 6;
  p.rootCluster = 3;
  p.fatCount = 1;
  const Bytes boot = Fat32BootSector(p);
  fs.ResetFatState();
  EXPECT_EQ(fs.SetGeometryFromBootSector(boot.data(), 50), 87);  // type still -1
  fs.ResetFatState();
  // The type comes from the boot sector's tag, as the Quick Scan sets it.
  fs.SetFatType(kTypeFat32);
  // The type has to be set after the reset and before this call, because the same boot sector was
  // turned down with 87 while the type was unset.
  ASSERT_EQ(fs.SetGeometryFromBootSector(boot.data(), 50), 0);
  EXPECT_EQ(fs.GetGeometry().fat1Start, 82u);
  EXPECT_EQ(fs.GetGeometry().fat2Start, ~u64{0});
  EXPECT_EQ(fs.GetGeometry().dataStart, 88u);
  // Root cluster 3 is one cluster of 2 sectors past the data start at 88.
  EXPECT_EQ(fs.GetGeometry().rootStart, 90u);
  EXPECT_EQ(fs.GetGeometry().rootSectors, 2);
  // This end is the last sector itself, start + total - 1, whereas the candidate path in the test
  // above gives the total without taking one off.
  EXPECT_EQ(fs.GetGeometry().endSector, 50u + 4096 - 1);
  EXPECT_EQ(fs.GetFat().GetEntryCount(), 6u * 512);

  p.totalSectors32 = 0;
  const Bytes noTotal = Fat32BootSector(p);
  EXPECT_EQ(fs.SetGeometryFromBootSector(noTotal.data(), 50), 87);
}

// ---- Loading a copy of the table ----

class FatLoadTest : public ::testing::Test {
 protected:
  // hand writes through the pointer to volume, so volume must stay declared before it: members are
  // built in the order of their declaration.
  FatLoadTest() : volume(5000), hand(&volume, 0) {
    hand.WriteBootSectors();
    fs.SetVolume(&volume);
  }
  void Load(const Fat32Params& p = {}) {
    const Bytes boot = Fat32BootSector(p);
    FatFsInfo info;
    // A failed ASSERT leaves only this helper, not the test that called it, so the checks after
    // Load() still run and may fail as a consequence.
    ASSERT_EQ(fs.ParseFat32BootSector(0, boot.data(), &info), 1);
    // The geometry must be set before LoadFat, which takes the places and the size of both copies
    // from it.
    fs.SetGeometryFromFsInfo(&info);
    fs.LoadFat();
  }
  FatTestVolume volume;
  HandFat32 hand;
  KFatFileSystem fs;
};

TEST_F(FatLoadTest, UsesCopyOneWhenItPasses) {
  // The copies differ on purpose: cluster 3 leads to 4 in copy one and to 5 in copy two, so the
  // entry read back tells which copy was used.
  hand.Chain({3, 4}, 1);
  hand.Chain({3, 5}, 2);
  Load();
  ASSERT_TRUE(fs.GetFat().IsLoaded());
  EXPECT_EQ(fs.GetFatEntry(3), 4u);
  EXPECT_EQ(fs.GetFat().GetByteCount(), 4u * 2048);
  EXPECT_EQ(fs.GetFat().GetEntryCount(), 2048u);
}

TEST_F(FatLoadTest, ACrossLinkedCopyOneGivesWayToCopyTwo) {
  hand.Chain({3, 5}, 1);
  hand.Chain({4, 5}, 1);  // 3 and 4 both lead to 5
  hand.Chain({3, 5}, 2);
  Load();
  ASSERT_TRUE(fs.GetFat().IsLoaded());
  // This is the entry that proves the switch to copy two, since both copies link 3 to 5 and the
  // next check would hold for either.
  EXPECT_EQ(fs.GetFatEntry(4), 0u);
  EXPECT_EQ(fs.GetFatEntry(3), 5u);
}

TEST_F(FatLoadTest, ALoopInBothCopiesLeavesNoTable) {
  hand.SetFat(3, 4);
  hand.SetFat(4, 3);
  Load();
  EXPECT_FALSE(fs.GetFat().IsLoaded());
  // A refused table must not leave its entries readable: 3 led to 4 in the bytes, yet it reads as
  // 0 and no cluster counts as used.
  EXPECT_EQ(fs.GetFatEntry(3), 0u);
  EXPECT_EQ(fs.CountUsedClusters(), 0u);
}

TEST_F(FatLoadTest, WithOneFatABadCopyOneLeavesNoTable) {
  Fat32Params one;
  one.fatCount = 1;
  // Spoils the media byte, F0 in place of F8, so copy one fails the signature check and there is
  // no second copy to turn to.
  hand.SetFat(0, 0x0FFFFFF0, 1);
  Load(one);
  EXPECT_EQ(fs.GetGeometry().fat2Start, ~u64{0});
  EXPECT_FALSE(fs.GetFat().IsLoaded());
}

TEST_F(FatLoadTest, AFailedReadOfCopyOneDoesNotTryCopyTwo) {
  // A sector inside the table fails, not its first one. A read error ends the load, unlike bad
  // contents, which let copy two have its turn.
  volume.FailSector(hand.fat1 + 1);
  Load();
  EXPECT_FALSE(fs.GetFat().IsLoaded());
  volume.readCalls = 0;
  fs.LoadFat();
  // A whole copy is read in one call, so a second call would mean that copy two had been tried.
  EXPECT_EQ(volume.readCalls, 1);
}

TEST_F(FatLoadTest, ACopyOffTheVolumeIsPassedOver) {
  // Copy 1 reaching the volume's end is not placed; copy 2 is read instead.
  Fat32Params huge;
  huge.sectorsPerFat32 = 2400;
  huge.totalSectors32 = 4999;
  huge.fatCount = 2;
  HandFat32 big(&volume, 0, huge);
  big.WriteBootSectors();
  // Only copy two matters here, so only its first entry is written explicitly.
  big.SetFat(0, 0x0FFFFFF8, 2);
  const Bytes boot = Fat32BootSector(huge);
  FatFsInfo info;
  ASSERT_EQ(fs.ParseFat32BootSector(0, boot.data(), &info), 1);
  // 4990 + 2400 sectors would end far beyond the volume's 5000, while copy two still fits.
  info.fat1Start = 4990;
  fs.SetGeometryFromFsInfo(&info);
  volume.readCalls = 0;
  fs.LoadFat();
  EXPECT_EQ(volume.readCalls, 1);
  EXPECT_TRUE(fs.GetFat().IsLoaded());
  // A table the size of the volume is never asked for.
  info.fat2Start = kNoSector;
  fs.SetGeometryFromFsInfo(&info);
  volume.readCalls = 0;
  fs.LoadFat();
  EXPECT_EQ(volume.readCalls, 0);
  EXPECT_FALSE(fs.GetFat().IsLoaded());
}
