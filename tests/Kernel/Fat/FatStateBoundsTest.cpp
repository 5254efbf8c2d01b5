// A FAT state record read back from a scan-result file is taken only when its values
// could describe a file system on a medium: a crafted record with a data start, root
// start or root size near the 64-bit limits is refused, so no listing does
// arithmetic on it, and what a real Full Scan saves still loads and lists.
#include <gtest/gtest.h>

#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/Fat/FatMedia.h"
#include "Kernel/Fat/FatStateBounds.h"
#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

using namespace fat;
using namespace fattest;

namespace {

// A candidate as a Full Scan rebuilds one from "." directories.
FatFsInfo RebuiltCandidate() {
  FatFsInfo info;
  info.type = kTypeFat32;
  info.sectorsPerCluster = 4;
  info.startSector = 100;
  info.totalSectors = 1000;
  info.dataStart = 300;
  return info;
}

// The state record of a reader that holds one candidate and one directory sector:
// the record of an empty reader with both counts and records put in front.
Bytes StateWithCandidate(const FatFsInfo& info, const DirSectorRecord& sector) {
  KFatFileSystem empty;
  testsupport::MemoryDataStream saved;
  EXPECT_EQ(empty.Save(&saved), 1);
  const Bytes& rest = saved.Bytes();
  Bytes out = {1, 0, 0, 0};
  Bytes record(kFsInfoRecordBytes);
  EncodeFatFsInfo(info, record.data());
  out.insert(out.end(), record.begin(), record.end());
  out.insert(out.end(), {1, 0, 0, 0});
  u8 dir[kDirSectorRecordBytes];
  EncodeDirSectorRecord(sector, dir);
  out.insert(out.end(), dir, dir + kDirSectorRecordBytes);
  // The empty reader's record starts with its two zero counts.
  out.insert(out.end(), rest.begin() + 8, rest.end());
  return out;
}

int LoadState(KFatFileSystem* reader, const Bytes& bytes) {
  testsupport::MemoryDataStream in(bytes);
  return reader->Load(&in);
}

TEST(FatStateBounds, RefusesACandidateNoMediumCanHold) {
  const struct {
    const char* what;
    void (*spoil)(FatFsInfo*);
  } cases[] = {
      // The record of a crafted scan-result file: it overflowed the listing's signed
      // arithmetic and asked for a 4 GiB directory buffer.
      {"root start just below 2^63, data start just above, root of 2^21 sectors",
       [](FatFsInfo* i) {
         i->dataStart = 0x8000000000000010;
         i->rootStart = 0x7FFFFFFFFFFFFFF0;
         i->rootSectors = 0x00200000;
       }},
      {"data start past a 2^32-sector medium", [](FatFsInfo* i) { i->dataStart = u64{1} << 33; }},
      {"root start past the medium", [](FatFsInfo* i) { i->rootStart = u64{1} << 32; }},
      {"root larger than any FAT root", [](FatFsInfo* i) { i->rootSectors = 0x80000000; }},
      {"negative cluster size", [](FatFsInfo* i) { i->sectorsPerCluster = -32768; }},
      {"cluster size of 3", [](FatFsInfo* i) { i->sectorsPerCluster = 3; }},
      {"cluster size of 256", [](FatFsInfo* i) { i->sectorsPerCluster = 256; }},
      {"first sector past the medium", [](FatFsInfo* i) { i->startSector = ~u64{0} - 5; }},
      {"more sectors than the medium", [](FatFsInfo* i) { i->totalSectors = ~u64{0}; }},
      {"table larger than 2^28 entries", [](FatFsInfo* i) { i->sectorsPerFat = 0xFFFFFFFF; }},
      {"table copy past the medium", [](FatFsInfo* i) { i->fat2Start = u64{1} << 40; }},
  };
  const DirSectorRecord sector{1, 300, 2};
  {
    KFatFileSystem reader;
    ASSERT_EQ(LoadState(&reader, StateWithCandidate(RebuiltCandidate(), sector)), 1);
    ASSERT_EQ(reader.GetCandidates().size(), 1u);
  }
  for (const auto& c : cases) {
    FatFsInfo info = RebuiltCandidate();
    c.spoil(&info);
    EXPECT_FALSE(FatCandidateFitsMedium(info, kMaxMediumSectors)) << c.what;
    KFatFileSystem reader;
    EXPECT_EQ(LoadState(&reader, StateWithCandidate(info, sector)), 0) << c.what;
  }
}

TEST(FatStateBounds, RefusesAGeometryNoMediumCanHold) {
  FatGeometry sound;
  sound.sectorsPerCluster = 8;
  sound.sectorsPerFat = 140;
  sound.fat1Start = 32;
  sound.fat2Start = 172;
  sound.rootStart = 312;
  sound.rootSectors = 8;
  sound.dataStart = 312;
  sound.endSector = 70000;
  EXPECT_TRUE(FatGeometryFitsMedium(sound, kMaxMediumSectors));
  EXPECT_TRUE(FatGeometryFitsMedium(FatGeometry{}, kMaxMediumSectors));
  // A FAT32 root rebuilt in the cluster before a data area that starts 3 sectors into
  // the medium lies 5 sectors before it: a listing keeps that, and its save loads.
  FatGeometry rebuilt = sound;
  rebuilt.rootStart = static_cast<u64>(i64{-5});
  EXPECT_TRUE(FatGeometryFitsMedium(rebuilt, kMaxMediumSectors));
  const struct {
    const char* what;
    void (*spoil)(FatGeometry*);
  } cases[] = {
      {"negative root size", [](FatGeometry* g) { g->rootSectors = -1; }},
      {"negative table size", [](FatGeometry* g) { g->sectorsPerFat = -5; }},
      {"negative cluster size", [](FatGeometry* g) { g->sectorsPerCluster = -8; }},
      {"data start near 2^64", [](FatGeometry* g) { g->dataStart = ~u64{0} - 1; }},
      {"root start past the medium", [](FatGeometry* g) { g->rootStart = u64{1} << 35; }},
      {"root start far before the medium", [](FatGeometry* g) { g->rootStart = static_cast<u64>(i64{-129}); }},
      {"end near 2^64", [](FatGeometry* g) { g->endSector = ~u64{0}; }},
  };
  for (const auto& c : cases) {
    FatGeometry geometry = sound;
    c.spoil(&geometry);
    EXPECT_FALSE(FatGeometryFitsMedium(geometry, kMaxMediumSectors)) << c.what;
  }
  // In a saved record: the fields follow the two zero counts (root start at 24, data
  // start at 36).
  KFatFileSystem empty;
  testsupport::MemoryDataStream saved;
  ASSERT_EQ(empty.Save(&saved), 1);
  for (size_t at : {size_t{24}, size_t{36}}) {
    Bytes bytes = saved.Bytes();
    for (int i = 0; i < 8; ++i) bytes[at + static_cast<size_t>(i)] = 0xFF;
    bytes[at + 7] = 0x7F;
    KFatFileSystem reader;
    EXPECT_EQ(LoadState(&reader, bytes), 0) << at;
  }
}

// What a Full Scan of a real medium saves loads again and lists the same nodes.
TEST(FatStateBounds, AFullScanResultStillLoadsAndLists) {
  if (!FatMedia::Get().Ready()) ORVANE_SKIP_WITHOUT_TOOLS(FatMedia::Get().Problem());
  TestImageVolume volume(FatMedia::Get().Fat32(), 0, 0);
  ASSERT_TRUE(volume.IsOpen());
  KFatFileSystem fs;
  fs.SetVolume(&volume);
  ScanStats stats{};
  RunFullScan(&fs, &volume, &stats);
  ASSERT_FALSE(fs.GetCandidates().empty());
  ASSERT_EQ(fs.BuildFileList(0), 0);
  testsupport::MemoryDataStream saved;
  ASSERT_EQ(fs.Save(&saved), 1);

  KFatFileSystem restored;
  testsupport::MemoryDataStream in(saved.Bytes());
  ASSERT_EQ(restored.Load(&in), 1);
  restored.SetVolume(&volume);
  ASSERT_EQ(restored.BuildFileList(0), 0);
  EXPECT_EQ(restored.GetNodeTable().GetCount(), fs.GetNodeTable().GetCount());
}

}  // namespace
