// Images built by hand with lengths and extents no writer would produce: every walk
// stays within the medium and within each sector, and reads only what it may.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Kernel/Iso/IsoDate.h"
#include "Kernel/Iso/IsoTestImages.h"
#include "Kernel/Iso/IsoTrackReader.h"
#include "support/TestSupport.h"

namespace {

using namespace isotest;
using testsupport::ScratchDir;
using testsupport::TestImageVolume;

constexpr u32 kSectors = 40;

struct Lengths {
  u32 pathTableSize = 22;
  u32 rootSize = 2048;
};

// Root at 20 with GOOD.TXT (30), FAR.BIN (past the medium), CROSS.BIN (running past
// its end), ZERO.BIN (no data) and a last record whose length crosses the sector's
// end; SUB at 21 with IN.TXT (31).
std::vector<u8> Build(const Lengths& h) {
  HandImage image(kSectors);
  image.PrimaryDescriptor(16, h.pathTableSize, 18, "HAND");
  image.Terminator(17);

  const u8 table[] = {1, 0, 20, 0, 0, 0, 1, 0, 0, 0, 3, 0, 21, 0, 0, 0, 1, 0, 'S', 'U', 'B', 0};
  image.Put(18, 0, std::vector<u8>(table, table + sizeof(table)));

  u32 offset = 0;
  image.Record(20, &offset, 20, h.rootSize, true, std::string(1, '\0'));
  image.Record(20, &offset, 20, h.rootSize, true, std::string(1, '\1'));
  image.Record(20, &offset, 21, 2048, true, "SUB");
  image.Record(20, &offset, 30, 10, false, "GOOD.TXT;1");
  image.Record(20, &offset, 1000, 10, false, "FAR.BIN;1");
  image.Record(20, &offset, 39, 4096, false, "CROSS.BIN;1");
  image.Record(20, &offset, 0xFFFFFFFF, 0, false, "ZERO.BIN;1");
  image.Put(20, 2048 - 20, {200});  // a record claiming 200 bytes with 20 left

  offset = 0;
  image.Record(21, &offset, 21, 2048, true, std::string(1, '\0'));
  image.Record(21, &offset, 20, h.rootSize, true, std::string(1, '\1'));
  image.Record(21, &offset, 31, 5, false, "IN.TXT;1");

  // File data starts with a zero byte, so that it never reads as a record.
  image.Put(30, 0, {0, 'G', 'O', 'O', 'D', '-', 'D', 'A', 'T', 'A'});
  image.Put(31, 0, {0, 'I', 'N', '-', 'D'});
  return image.bytes;
}

std::set<std::string> Paths(const std::vector<IsoEntry>& entries) {
  std::set<std::string> paths;
  for (const auto& [path, entry] : FilesByPath(entries)) paths.insert(path);
  return paths;
}

class IsoHostileImage : public ::testing::Test {
 protected:
  void Open(const Lengths& h) {
    testsupport::WriteWholeFile(image, Build(h));
    ASSERT_TRUE(volume.OpenImage(image));
  }
  std::vector<IsoEntry> QuickScan(int* result) {
    EntryCollector collector;
    i32 counter = 0;
    KIsoTrackReader reader(&volume, 0, volume.SectorCount(), &collector, nullptr, &counter);
    *result = reader.ReadDescriptors(1);
    if (*result == 0) *result = reader.ListDirectories();
    return collector.entries;
  }

  ScratchDir scratch;
  std::filesystem::path image = scratch / "hand.iso";
  TestImageVolume volume;
};

TEST_F(IsoHostileImage, QuickScanLeavesOutWhatLiesOffTheMedium) {
  Open({});
  int result = -1;
  const auto entries = QuickScan(&result);
  ASSERT_EQ(result, 0);
  EXPECT_EQ(Paths(entries), (std::set<std::string>{"GOOD.TXT", "ZERO.BIN", "SUB/IN.TXT"}));
}

TEST_F(IsoHostileImage, HugeLengthsAreCutToTheMedium) {
  const Lengths cases[] = {
      {0xFFFFFFFF, 2048},  // a path table "larger" than the medium
      {22, 0xFFFFFFFF},    // a root directory "larger" than the medium
      {0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const auto& h : cases) {
    SCOPED_TRACE(std::to_string(h.pathTableSize) + " " + std::to_string(h.rootSize));
    Open(h);
    int result = -1;
    const u64 before = volume.sectorsRead;
    const auto entries = QuickScan(&result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Paths(entries), (std::set<std::string>{"GOOD.TXT", "ZERO.BIN", "SUB/IN.TXT"}));
    EXPECT_LE(volume.sectorsRead - before, 2u * kSectors);

    const u64 beforeFull = volume.sectorsRead;
    const auto full = FullScanEntries(volume, IsoNewestPlausibleYear());
    EXPECT_LE(volume.sectorsRead - beforeFull, 3u * kSectors);
    const auto paths = Paths(full);
    for (const char* want : {"$Root1/GOOD.TXT", "$Root1/ZERO.BIN", "$Root1/SUB/IN.TXT"}) {
      EXPECT_EQ(paths.count(want), 1u) << want;
    }
    for (const auto& [path, entry] : FilesByPath(full)) {
      EXPECT_TRUE(IsoEntryFitsMedium(entry, kSectors)) << path;
      EXPECT_EQ(path.find("FAR.BIN"), std::string::npos);
      EXPECT_EQ(path.find("CROSS.BIN"), std::string::npos);
    }
  }
}

TEST_F(IsoHostileImage, PathTableRecordsPastTheTableAreNotRead) {
  // The table says 12 bytes: the root and part of SUB's record.
  Open({12, 2048});
  int result = -1;
  const auto entries = QuickScan(&result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Paths(entries), (std::set<std::string>{"GOOD.TXT", "ZERO.BIN"}));
}

TEST_F(IsoHostileImage, NoiseInDirectorySectorsIsNeverFollowed) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  WriteTree(scratch / "src", TreeNames::kLong);
  ASSERT_TRUE(MakeImage("rockridge", scratch / "src", image));
  ASSERT_TRUE(volume.OpenImage(image));
  std::vector<IsoDirectoryExtent> hits;
  FullScanEntries(volume, IsoNewestPlausibleYear(), &hits);
  ASSERT_FALSE(hits.empty());
  const auto clean = testsupport::ReadWholeFile(image);

  // Each round keeps every directory's own entry (so the sieve still finds it) and
  // fills the rest of its sector with noise.
  for (u32 seed = 1; seed <= 12; ++seed) {
    std::vector<u8> noisy = clean;
    for (const auto& hit : hits) {
      const auto noise = testsupport::PatternBytes(2048 - 34, seed * 7919 + hit.sector);
      std::memcpy(&noisy[static_cast<size_t>(hit.sector) * 2048 + 34], noise.data(), noise.size());
    }
    testsupport::WriteWholeFile(image, noisy);
    ASSERT_TRUE(volume.OpenImage(image));
    for (const auto& [path, entry] : FilesByPath(FullScanEntries(volume, IsoNewestPlausibleYear()))) {
      EXPECT_TRUE(IsoEntryFitsMedium(entry, volume.SectorCount())) << seed << " " << path;
    }
    for (int joliet : {0, 1}) {
      EntryCollector collector;
      i32 counter = 0;
      KIsoTrackReader reader(&volume, joliet, volume.SectorCount(), &collector, nullptr, &counter);
      ASSERT_EQ(reader.ReadDescriptors(1), 0);
      EXPECT_EQ(reader.ListDirectories(), 0);
      for (const auto& e : collector.entries) EXPECT_TRUE(IsoEntryFitsMedium(e, volume.SectorCount())) << e.name;
    }
  }
}

}  // namespace
