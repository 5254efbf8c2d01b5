// The volume over the emulated drive with a ddrescue mapfile, or over an image file that
// fails its reads: how much a damaged area costs in failed reads, what reaches the
// caller, and a stop asked between two reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/Volume/BetweenReads.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/Volume/ContentRead.h"
#include "Kernel/Volume/ReadJob.h"
#include "Kernel/support/EmulatedDrive.h"
#include "platform/Device/Emulated/FailingImageReads.h"
#include "Kernel/support/DiscJob.h"
#include "support/TestSupport.h"

namespace {

using testsupport::BadSectors;

constexpr u32 kSectors = 128;
constexpr size_t kUser = 2048;
constexpr size_t kRaw = 2352;
namespace fs = std::filesystem;

// Sectors [first, first + count) of an image's bytes, the lost ones as zeros.
std::vector<u8> SectorsAsRead(const std::vector<u8>& image, size_t sectorSize, u32 first, u32 count,
                              const std::vector<BadSectors>& lost) {
  std::vector<u8> bytes(image.begin() + first * sectorSize, image.begin() + (first + count) * sectorSize);
  for (const BadSectors& run : lost) {
    const auto from = bytes.begin() + (run.first - first) * sectorSize;
    std::fill(from, from + run.count * sectorSize, 0);
  }
  return bytes;
}

// Where the bad sectors lie, what reading [first, first + count) costs in failed reads
// of the drive, and which sectors the caller gets as zeros.
struct TrimCase {
  const char* what;
  std::vector<BadSectors> bad;
  u32 first, count;
  u64 failedReads;
  std::vector<BadSectors> lost;
};
const TrimCase kTrimCases[] = {
    {"wholly unreadable piece", {{32, 32}}, 32, 32, 3, {{32, 32}}},
    {"wholly unreadable chunk of 16", {{16, 48}}, 16, 16, 3, {{16, 16}}},
    {"one bad sector in the middle", {{45, 1}}, 32, 32, 2, {{45, 1}}},
    {"bad first sector", {{32, 1}}, 32, 32, 2, {{32, 1}}},
    {"bad last sector", {{63, 1}}, 32, 32, 2, {{63, 1}}},
    {"two bad spots: what lies between is given up", {{36, 2}, {50, 3}}, 32, 32, 3, {{36, 17}}},
    {"a bad area across two pieces", {{56, 16}}, 32, 64, 6, {{56, 16}}},
    {"a single sector", {{70, 1}}, 70, 1, 1, {{70, 1}}},
    {"nothing bad", {{100, 1}}, 0, 96, 0, {}},
};

// A plain image of kSectors in drive 0, with the given sectors unreadable.
class DamagedDisc {
 public:
  explicit DamagedDisc(const std::vector<BadSectors>& bad) {
    image = testsupport::PatternBytes(kSectors * kUser, 7);
    testsupport::WriteWholeFile(m_Path, image);
    testsupport::WriteWholeFile(m_Path.string() + ".map", testsupport::DdrescueMapText(image.size(), bad));
    DeviceRecord record = testsupport::OpticalDriveRecord(kSectors);
    opened = volume.Open(&record, 0) == 1;
  }

  // The image's user data of sectors [first, first + count) with the lost ones zeroed.
  std::vector<u8> Expected(u32 first, u32 count, const std::vector<BadSectors>& lost) const {
    return SectorsAsRead(image, kUser, first, count, lost);
  }

  testsupport::ScratchDir m_Scratch;
  const std::filesystem::path m_Path = m_Scratch / "damaged.iso";
  testsupport::EmulatedDrive m_Drive{0, m_Path.string()};
  std::vector<u8> image;
  KCdVolume volume;
  bool opened = false;
};

// Answers "stopped" from the given call on, counting the calls.
class StopAfter : public IBetweenReads {
 public:
  explicit StopAfter(int calls) : m_nStopAt(calls) {}
  int BeforeDeviceRead(u64, u32) override { return ++calls > m_nStopAt ? 1 : 0; }
  int calls = 0;

 private:
  int m_nStopAt;
};

TEST(CdVolumeTrim, ADamagedAreaCostsWhatTrimmingItCosts) {
  for (const TrimCase& c : kTrimCases) {
    SCOPED_TRACE(c.what);
    DamagedDisc disc(c.bad);
    ASSERT_TRUE(disc.opened);
    std::vector<u8> buffer(c.count * kUser, 0x77);
    ASSERT_EQ(disc.volume.ReadSectors(c.first, buffer.data(), c.count), 0);
    EXPECT_EQ(disc.volume.GetReadCounts().failed, c.failedReads);
    EXPECT_EQ(buffer, disc.Expected(c.first, c.count, c.lost));

    // Raw reads follow the same rule; the user data sits at byte 16 of each raw sector.
    const u64 failedBefore = disc.volume.GetReadCounts().failed;
    std::vector<u8> raw(c.count * kRaw, 0x77);
    ASSERT_EQ(disc.volume.ReadRawSectors(c.first, raw.data(), c.count), 0);
    EXPECT_EQ(disc.volume.GetReadCounts().failed - failedBefore, c.failedReads);
    std::vector<u8> user;
    for (u32 s = 0; s < c.count; ++s) {
      const u8* sector = raw.data() + s * kRaw;
      bool lost = false;
      for (const BadSectors& run : c.lost) lost |= c.first + s >= run.first && c.first + s < run.first + run.count;
      if (lost) {
        EXPECT_EQ(std::vector<u8>(sector, sector + kRaw), std::vector<u8>(kRaw, 0)) << "sector " << c.first + s;
        user.insert(user.end(), kUser, 0);
      } else {
        user.insert(user.end(), sector + 16, sector + 16 + kUser);
      }
    }
    EXPECT_EQ(user, disc.Expected(c.first, c.count, c.lost));
  }
}

// An image kept on a failing disk: its file fails every read that touches a bad sector.
// The drive reports such a command failed without looking for the bad sector, so each
// failed read of the drive costs one failed read of the file (a wholly bad piece three),
// and trimming keeps every good sector around the area byte for byte, cooked and raw.
// The disc is a genisoimage ISO, as a plain image and as a cue sheet's .bin.
TEST(CdVolumeTrim, AnImageFileThatFailsReadsCostsOneFileReadPerFailedRead) {
  if (!testsupport::HaveTools({"genisoimage", "python3"})) ORVANE_SKIP_WITHOUT_TOOLS("needs genisoimage and python3");
  testsupport::ScratchDir scratch;
  fs::create_directories(scratch / "tree");
  testsupport::WriteWholeFile(scratch / "tree" / "data.bin", testsupport::PatternBytes(150 * kUser, 9));
  const fs::path iso = scratch / "disc.iso";
  ASSERT_EQ(testsupport::RunCommand("genisoimage -quiet -o '" + iso.string() + "' '" + (scratch / "tree").string() +
                                    "' >/dev/null 2>&1"),
            0);
  ASSERT_EQ(testsupport::RunCommand("python3 '" + testsupport::FixturePath("make_cue_bin.py").string() +
                                    "' --out-dir '" + scratch.path().string() + "' --name disc --iso '" +
                                    iso.string() + "' >/dev/null"),
            0);
  const std::vector<u8> user = testsupport::ReadWholeFile(iso);
  const std::vector<u8> raw = testsupport::ReadWholeFile(scratch / "disc.bin");
  ASSERT_GE(user.size(), 128 * kUser);

  const struct {
    const char* what;
    fs::path drive, file;
    u32 fileSector;
  } images[] = {{"plain image", iso, iso, kUser}, {"cue sheet", scratch / "disc.cue", scratch / "disc.bin", kRaw}};
  for (const auto& image : images) {
    SCOPED_TRACE(image.what);
    testsupport::EmulatedDrive drive(0, image.drive.string());
    DeviceRecord record = testsupport::OpticalDriveRecord(user.size() / kUser);
    KCdVolume volume;
    ASSERT_EQ(volume.Open(&record, 0), 1);
    for (const TrimCase& c : kTrimCases) {
      SCOPED_TRACE(c.what);
      const testsupport::FailingImageReads failing(image.file, c.bad, image.fileSector);
      const u64 failedBefore = volume.GetReadCounts().failed;
      std::vector<u8> cooked(c.count * kUser, 0x77);
      ASSERT_EQ(volume.ReadSectors(c.first, cooked.data(), c.count), 0);
      EXPECT_EQ(cooked, SectorsAsRead(user, kUser, c.first, c.count, c.lost));
      std::vector<u8> sectors(c.count * kRaw, 0x77);
      ASSERT_EQ(volume.ReadRawSectors(c.first, sectors.data(), c.count), 0);
      EXPECT_EQ(sectors, SectorsAsRead(raw, kRaw, c.first, c.count, c.lost));
      EXPECT_EQ(volume.GetReadCounts().failed - failedBefore, 2 * c.failedReads);
      EXPECT_EQ(failing.Failed(), 2 * c.failedReads);
    }
  }
}

// The window is asked before every read; once it says stop, nothing more is read: the
// good sectors already trimmed stay, and the rest of the request is zeros.
TEST(CdVolumeTrim, AStopBetweenTwoReadsEndsTheRequestAtOnce) {
  struct Case {
    const char* what;
    int readsAllowed;
    u64 goodReads, failedReads;
    std::vector<BadSectors> lost;  // of 32-95, zeros in what the caller gets
  } cases[] = {
      {"before the first read", 0, 0, 0, {{32, 64}}},
      {"after the failed piece", 1, 0, 1, {{32, 64}}},
      {"while trimming forward", 4, 3, 1, {{35, 61}}},
      {"while trimming backward", 9, 7, 2, {{37, 25}, {64, 32}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Sectors 37-60 are bad: trimming reads 32-37 forward, then 63 down to 60; the
    // second piece, 64-95, would read well.
    DamagedDisc disc({{37, 24}});
    ASSERT_TRUE(disc.opened);
    StopAfter window(c.readsAllowed);
    std::vector<u8> buffer(64 * kUser, 0x77);
    {
      KBetweenReadsScope scope(&window);
      ASSERT_EQ(disc.volume.ReadSectors(32, buffer.data(), 64), 0);
    }
    EXPECT_EQ(disc.volume.GetReadCounts().good, c.goodReads);
    EXPECT_EQ(disc.volume.GetReadCounts().failed, c.failedReads);
    EXPECT_EQ(buffer, disc.Expected(32, 64, c.lost));
  }
}

// Within one job the sectors a trim's two failures refused are never asked for again,
// and the sectors it gave up untried between them are passed over by reads of content
// and asked for by reads of structure. A later read is cut into the same pieces as
// ever: a piece holding a sector the read skips is trimmed without being sent whole,
// each walk stopping on such a sector. Sectors 40-59 are bad: the first read of 32-63
// costs 3 failed reads, refuses 40 and 59 and gives up 41-58.
TEST(CdVolumeTrim, WithinAJobARefusedSectorIsNeverAskedAgain) {
  struct Case {
    const char* what;
    SectorRead kind;
    bool raw;
    u32 first, count;
    u64 goodReads, failedReads, remembered;
  } cases[] = {
      {"the same read again: only its good edges are sent", SectorRead::kStructure, false, 32, 32, 2, 0, 20},
      {"content inside the given-up sectors: no command at all", SectorRead::kContent, false, 45, 10, 0, 0, 10},
      {"structure inside the given-up sectors: asked for as ever", SectorRead::kStructure, false, 45, 10, 0, 3, 8},
      {"across its start and past its end", SectorRead::kStructure, false, 36, 40, 3, 0, 20},
      {"content from given-up sectors into good ones", SectorRead::kContent, false, 56, 8, 1, 0, 4},
      // 56-58 are asked for: the read of 56-58 and then 56 fail, where the same read
      // with nothing remembered would fail whole, at 56 and at 59.
      {"structure from given-up sectors into good ones", SectorRead::kStructure, false, 56, 8, 4, 2, 3},
      {"raw reads share what the cooked read found", SectorRead::kStructure, true, 32, 32, 2, 0, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DamagedDisc disc({{40, 20}});
    ASSERT_TRUE(disc.opened);
    KReadJobScope job;
    std::vector<u8> buffer(32 * kUser);
    ASSERT_EQ(disc.volume.ReadSectors(32, buffer.data(), 32), 0);
    ASSERT_EQ(disc.volume.GetReadCounts().failed, 3u);
    EXPECT_EQ(disc.volume.GetRemembered().RefusedRangeCount(), 2u);
    EXPECT_EQ(disc.volume.GetRemembered().GivenUpRangeCount(), 1u);

    const VolumeReadCounts before = disc.volume.GetReadCounts();
    const size_t sectorSize = c.raw ? kRaw : kUser;
    std::vector<u8> again(c.count * sectorSize, 0x77);
    {
      std::optional<KContentReadScope> content;
      if (c.kind == SectorRead::kContent) content.emplace();
      ASSERT_EQ(c.raw ? disc.volume.ReadRawSectors(c.first, again.data(), c.count)
                      : disc.volume.ReadSectors(c.first, again.data(), c.count),
                0);
    }
    const VolumeReadCounts after = disc.volume.GetReadCounts();
    EXPECT_EQ(after.good - before.good, c.goodReads);
    EXPECT_EQ(after.failed - before.failed, c.failedReads);
    EXPECT_EQ(after.remembered - before.remembered, c.remembered);
    const u32 lostFirst = std::max(c.first, 40u);
    const u32 lostEnd = std::min(c.first + c.count, 60u);
    if (!c.raw) {
      EXPECT_EQ(again, disc.Expected(c.first, c.count, {{lostFirst, lostEnd - lostFirst}}));
    } else {
      for (u32 s = 0; s < c.count; ++s) {
        const u8* sector = again.data() + s * kRaw;
        const bool lost = c.first + s >= lostFirst && c.first + s < lostEnd;
        const std::vector<u8> user(sector + 16, sector + 16 + kUser);
        EXPECT_EQ(lost ? std::vector<u8>(sector, sector + kRaw) : user,
                  lost ? std::vector<u8>(kRaw, 0) : disc.Expected(c.first + s, 1, {}))
            << "sector " << c.first + s;
      }
    }
  }
}

// Two of every three sectors from 37 on unreadable: the read of 32-63 refuses 37 and
// 62 and gives up 38-61. A later read of 32-47 meets the refused 37 and is split
// around it: read whole with nothing remembered it costs 3 failed reads (the piece, 37
// and 47); in the job, 32-36 are read in one read, 37 is skipped and the rest read in
// one read that fails, then trimmed from 47: never more.
TEST(CdVolumeTrim, AReadSplitAroundARefusedSectorCostsNoMoreThanUnsplit) {
  std::vector<BadSectors> bad;
  for (u64 s = 37; s < 100; s += 3) bad.push_back({s, 2});
  const struct {
    const char* what;
    SectorRead kind;
    u64 failedInJob;
    std::vector<BadSectors> lost;
  } cases[] = {
      {"structure", SectorRead::kStructure, 2, {{37, 11}}},
      {"content", SectorRead::kContent, 0, {{37, 11}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DamagedDisc disc(bad);
    ASSERT_TRUE(disc.opened);
    std::vector<u8> buffer(32 * kUser);
    ASSERT_EQ(disc.volume.ReadSectors(32, buffer.data(), 16), 0);
    const u64 alone = disc.volume.GetReadCounts().failed;
    EXPECT_EQ(alone, 3u);
    KReadJobScope job;
    ASSERT_EQ(disc.volume.ReadSectors(32, buffer.data(), 32), 0);
    const u64 before = disc.volume.GetReadCounts().failed;
    std::vector<u8> again(16 * kUser, 0x77);
    {
      std::optional<KContentReadScope> content;
      if (c.kind == SectorRead::kContent) content.emplace();
      ASSERT_EQ(disc.volume.ReadSectors(32, again.data(), 16), 0);
    }
    EXPECT_EQ(disc.volume.GetReadCounts().failed - before, c.failedInJob);
    EXPECT_LE(c.failedInJob, alone);
    EXPECT_EQ(again, disc.Expected(32, 16, c.lost));
  }
}

// Bad sectors 40 and 50: the read of 32-63 refuses both and gives up 41-49, good all.
// A read of structure gets a given-up sector from the drive, a read of content gets it
// as zeros without a command, and once read well it is no longer given up.
TEST(CdVolumeTrim, AGoodSectorBetweenTwoRefusedOnesIsGivenToStructureNotContent) {
  DamagedDisc disc({{40, 1}, {50, 1}});
  ASSERT_TRUE(disc.opened);
  KReadJobScope job;
  std::vector<u8> buffer(32 * kUser);
  ASSERT_EQ(disc.volume.ReadSectors(32, buffer.data(), 32), 0);
  ASSERT_EQ(disc.volume.GetReadCounts().failed, 3u);
  EXPECT_EQ(buffer, disc.Expected(32, 32, {{40, 11}}));

  struct Step {
    const char* what;
    SectorRead kind;
    u64 goodReads;
    bool zeros;
  } steps[] = {
      {"content, before", SectorRead::kContent, 0, true},
      {"structure", SectorRead::kStructure, 1, false},
      {"content, after the structure read", SectorRead::kContent, 1, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    const VolumeReadCounts before = disc.volume.GetReadCounts();
    std::vector<u8> sector(kUser, 0x77);
    {
      std::optional<KContentReadScope> content;
      if (step.kind == SectorRead::kContent) content.emplace();
      ASSERT_EQ(disc.volume.ReadSectors(45, sector.data(), 1), 0);
    }
    EXPECT_EQ(disc.volume.GetReadCounts().good - before.good, step.goodReads);
    EXPECT_EQ(disc.volume.GetReadCounts().failed, before.failed);
    EXPECT_EQ(sector, step.zeros ? std::vector<u8>(kUser, 0) : disc.Expected(45, 1, {}));
  }
}

// A read of content passes over the sectors the job gave up and gets every other one
// from the drive, as the same read with nothing remembered would; a sector the job read
// well is not given up again by a trim that did not ask for it.
TEST(CdVolumeTrim, AReadOfContentZerosNoSectorTheJobHasNotGivenUp) {
  struct Step {
    SectorRead kind;
    u32 first, count;
    u64 failedReads;
    std::vector<BadSectors> zeros;
  };
  const struct {
    const char* what;
    std::vector<BadSectors> bad;
    std::vector<Step> steps;
  } cases[] = {
      {"read well after the trim",
       {{40, 1}, {59, 1}},
       {{SectorRead::kContent, 32, 32, 3, {{40, 20}}},
        {SectorRead::kStructure, 45, 2, 0, {}},
        {SectorRead::kContent, 41, 19, 0, {{41, 4}, {47, 13}}},
        {SectorRead::kContent, 45, 2, 0, {}}}},
      {"read well before the trim",
       {{40, 1}, {50, 1}},
       {{SectorRead::kStructure, 44, 3, 0, {}},
        {SectorRead::kContent, 32, 32, 3, {{40, 11}}},
        {SectorRead::kContent, 44, 3, 0, {}},
        {SectorRead::kContent, 41, 9, 0, {{41, 3}, {47, 3}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DamagedDisc disc(c.bad);
    ASSERT_TRUE(disc.opened);
    KReadJobScope job;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(std::to_string(step.first) + "+" + std::to_string(step.count));
      std::vector<u8> buffer(step.count * kUser, 0x77);
      const u64 before = disc.volume.GetReadCounts().failed;
      {
        std::optional<KContentReadScope> content;
        if (step.kind == SectorRead::kContent) content.emplace();
        ASSERT_EQ(disc.volume.ReadSectors(step.first, buffer.data(), step.count), 0);
      }
      EXPECT_EQ(disc.volume.GetReadCounts().failed - before, step.failedReads);
      EXPECT_EQ(buffer, disc.Expected(step.first, step.count, step.zeros));
    }
  }
}

// Random reads over marginal damage, of content, of structure and of both mixed, in a
// job and each alone with nothing remembered: no read of the job costs more failed
// reads than alone; a read of structure gets exactly what it gets alone; a read of
// content gets it too but for the sectors the job skipped when the read began, which
// are zeros, and where alone it got zeros it may get the disc's bytes; and no sector
// refused on its own is asked for again. The image file fails its reads, so every
// failed read of the drive is logged with its sectors.
TEST(CdVolumeTrim, InAJobNoReadCostsMoreThanWithNothingRemembered) {
  const struct {
    const char* what;
    std::vector<bool> pattern;  // from sector 20 to 100
  } damages[] = {
      {"contiguous", {true}},
      {"every other sector", {true, false}},
      {"two of every three", {true, true, false}},
      {"sprinkled single sectors", {true, false, false, false, false, false, true, false, false, false, false}},
      {"short runs", {true, true, true, false, false, false, false, true, false, false, false, false, false}},
  };
  enum class Mix { kContent, kStructure, kMixed };
  const struct {
    const char* what;
    Mix mix;
  } mixes[] = {{"content", Mix::kContent}, {"structure", Mix::kStructure}, {"mixed", Mix::kMixed}};
  testsupport::ScratchDir scratch;
  const fs::path path = scratch / "marginal.iso";
  const std::vector<u8> image = testsupport::PatternBytes(kSectors * kUser, 3);
  testsupport::WriteWholeFile(path, image);
  testsupport::EmulatedDrive drive(0, path.string());
  DeviceRecord record = testsupport::OpticalDriveRecord(kSectors);
  std::mt19937 random(20261218);
  struct Read {
    u32 first, count;
    bool content;
    u64 failedAlone = 0;
    std::vector<u8> alone;
  };
  for (const auto& damage : damages) {
    for (const auto& mix : mixes) {
      SCOPED_TRACE(std::string(damage.what) + ", " + mix.what);
      const std::vector<BadSectors> bad = testsupport::PatternedDamage(20, 80, damage.pattern);
      const testsupport::FailingImageReads failing(path, bad);
      std::vector<Read> reads(300);
      KCdVolume volume;
      ASSERT_EQ(volume.Open(&record, 0), 1);
      for (Read& read : reads) {
        read.first = std::uniform_int_distribution<u32>(0, kSectors - 1)(random);
        read.count = std::uniform_int_distribution<u32>(1, std::min(kSectors - read.first, 70u))(random);
        read.content = mix.mix == Mix::kContent || (mix.mix == Mix::kMixed && random() % 2 == 0);
        read.alone.resize(read.count * kUser);
        const u64 failedBefore = volume.GetReadCounts().failed;
        ASSERT_EQ(volume.ReadSectors(read.first, read.alone.data(), read.count), 0);
        read.failedAlone = volume.GetReadCounts().failed - failedBefore;
      }

      const size_t loggedBefore = failing.FailedReads().size();
      KReadJobScope job;
      for (const Read& read : reads) {
        SCOPED_TRACE(std::to_string(read.first) + "+" + std::to_string(read.count) +
                     (read.content ? " content" : " structure"));
        std::vector<bool> skipped(read.count);
        for (u32 s = 0; s < read.count; ++s) {
          skipped[s] = volume.GetRemembered().Skips(read.first + s, SectorRead::kContent);
        }
        std::vector<u8> got(read.count * kUser);
        const u64 failedBefore = volume.GetReadCounts().failed;
        {
          std::optional<KContentReadScope> scope;
          if (read.content) scope.emplace();
          ASSERT_EQ(volume.ReadSectors(read.first, got.data(), read.count), 0);
        }
        ASSERT_LE(volume.GetReadCounts().failed - failedBefore, read.failedAlone);
        for (u32 s = 0; s < read.count; ++s) {
          const auto at = got.begin() + s * kUser;
          const auto alone = read.alone.begin() + s * kUser;
          const auto disc = image.begin() + (read.first + s) * kUser;
          const bool zeros = std::all_of(at, at + kUser, [](u8 b) { return b == 0; });
          const bool aloneZeros = std::all_of(alone, alone + kUser, [](u8 b) { return b == 0; });
          if (!read.content) {
            ASSERT_TRUE(std::equal(at, at + kUser, alone)) << "sector " << read.first + s;
          } else if (skipped[s]) {
            ASSERT_TRUE(zeros) << "sector " << read.first + s;
          } else {
            ASSERT_TRUE(std::equal(at, at + kUser, alone) || (aloneZeros && std::equal(at, at + kUser, disc)))
                << "sector " << read.first + s;
          }
        }
      }
      const std::vector<BadSectors> failedInJob(
          failing.FailedReads().begin() + static_cast<std::ptrdiff_t>(loggedBefore), failing.FailedReads().end());
      const std::optional<u64> askedAgain = testsupport::RefusedSectorAskedAgain(failedInJob);
      EXPECT_EQ(askedAgain, std::nullopt) << "sector " << askedAgain.value_or(0);
      EXPECT_GT(volume.GetReadCounts().remembered, 0u);
    }
  }
}

TEST(CdVolumeTrim, EachJobAsksTheDriveAgainAndOutsideJobsNothingIsRemembered) {
  DamagedDisc disc({{40, 20}});
  ASSERT_TRUE(disc.opened);
  std::vector<u8> buffer(32 * kUser);
  auto failedReadsOf = [&] {
    const u64 before = disc.volume.GetReadCounts().failed;
    disc.volume.ReadSectors(32, buffer.data(), 32);
    return disc.volume.GetReadCounts().failed - before;
  };
  {
    KReadJobScope job;
    EXPECT_EQ(failedReadsOf(), 3u);
    {
      KReadJobScope inner;  // a window inside the job's command: the same job
      EXPECT_EQ(failedReadsOf(), 0u);
    }
    EXPECT_EQ(failedReadsOf(), 0u);
  }
  EXPECT_EQ(failedReadsOf(), 3u);  // no job
  EXPECT_EQ(failedReadsOf(), 3u);
  EXPECT_EQ(disc.volume.GetRemembered().RefusedRangeCount(), 0u);
  KReadJobScope next;
  EXPECT_EQ(failedReadsOf(), 3u);  // the disc may have been cleaned between the jobs
  EXPECT_EQ(buffer, disc.Expected(32, 32, {{40, 20}}));
  EXPECT_EQ(failedReadsOf(), 0u);
  // Opened again, the volume may read another disc: what the job knew is forgotten.
  DeviceRecord record = testsupport::OpticalDriveRecord(kSectors);
  ASSERT_EQ(disc.volume.Open(&record, 0), 1);
  EXPECT_EQ(failedReadsOf(), 3u);
}

// A window hears of each read before it is sent, with its sectors, and of the sectors
// given as zeros, whether the drive refused them now or earlier in the job.
TEST(CdVolumeTrim, TheWindowHearsOfEveryReadAndOfTheSectorsGivenAsZeros) {
  struct Listener : IBetweenReads {
    int BeforeDeviceRead(u64 first, u32 count) override {
      reads.push_back({first, count});
      return 0;
    }
    void SectorsUnreadable(u64 first, u32 count, u32 sectorBytes) override {
      zeros.push_back({first, count});
      bytes += u64{count} * sectorBytes;
    }
    std::vector<BadSectors> reads, zeros;
    u64 bytes = 0;
  } window;
  DamagedDisc disc({{40, 20}});
  ASSERT_TRUE(disc.opened);
  std::vector<u8> buffer(40 * kRaw);
  KReadJobScope job;
  KBetweenReadsScope scope(&window);
  disc.volume.ReadSectors(32, buffer.data(), 32);
  disc.volume.ReadRawSectors(36, buffer.data(), 40);
  auto pairs = [](const std::vector<BadSectors>& runs) {
    std::vector<std::pair<u64, u64>> out;
    for (const BadSectors& run : runs) out.emplace_back(run.first, run.count);
    return out;
  };
  std::vector<std::pair<u64, u64>> reads{{32, 32}};
  for (u64 s = 32; s <= 40; ++s) reads.emplace_back(s, 1);
  for (u64 s = 63; s >= 59; --s) reads.emplace_back(s, 1);
  // The second read's first piece, 36-67, meets 40 and 59: the sectors before and
  // after them are read in one read each; its second piece, 68-75, whole.
  reads.emplace_back(36, 4);
  reads.emplace_back(60, 8);
  reads.emplace_back(68, 8);
  EXPECT_EQ(pairs(window.reads), reads);
  EXPECT_EQ(pairs(window.zeros), (std::vector<std::pair<u64, u64>>{{40, 20}, {40, 20}}));
  EXPECT_EQ(window.bytes, 20 * kUser + 20 * kRaw);
}

TEST(CdVolumeTrim, ScopesNestAndOutsideThemNothingIsAsked) {
  DamagedDisc disc({});
  ASSERT_TRUE(disc.opened);
  StopAfter outer(1000), inner(1000);
  std::vector<u8> buffer(40 * kUser);
  {
    KBetweenReadsScope first(&outer);
    {
      KBetweenReadsScope second(&inner);
      disc.volume.ReadSectors(0, buffer.data(), 40);
    }
    disc.volume.ReadSectors(0, buffer.data(), 1);
  }
  disc.volume.ReadSectors(0, buffer.data(), 1);
  EXPECT_EQ(inner.calls, 2);
  EXPECT_EQ(outer.calls, 1);
  EXPECT_EQ(disc.volume.GetReadCounts().good, 4u);
}

}  // namespace
