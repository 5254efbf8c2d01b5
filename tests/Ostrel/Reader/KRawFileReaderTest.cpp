/*
 * Checks a reader that delivers bytes at 32-bit offsets from a start sector, drawing on the scan
 * block in memory, a cached window of up to 8 KiB, or the volume behind both. The tests compare
 * what arrives with a patterned medium, and the fake volume's log of reads tells which source
 * served a request. Further tests cover failed volume reads, missing sources, sector sizes that
 * fit no window, and the ends of the offset range.
 */
#include "Reader/KRawFileReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Ostrel/Reader/FakeVolume.h"
#include "support/TestSupport.h"

namespace {

constexpr uint32_t kSector = 2048;
constexpr uint64_t kMediumSectors = 64;

// A medium of distinct bytes, a block cut from it and the volume behind both, so every
// byte a reader delivers can be compared with the medium.
struct Medium {
  // In the initialisers sectorSize means the parameter, so volume can be built before the member
  // of that name is set.
  explicit Medium(uint32_t sectorSize = kSector, uint64_t sectors = kMediumSectors)
      : volume(testsupport::PatternBytes(sectors * sectorSize, 7), sectorSize), sectorSize(sectorSize) {}

  // The block's bytes are a copy of exactly its sectors, so a read past its end shows.
  RawScanBlock Block(uint64_t first, int32_t count) {
    const uint8_t* from = volume.SectorData(first);
    // A negative count copies nothing but is still passed on in the block, which lets a test state
    // -4 sectors. The copy is owned by blocks, so the raw data pointer stays valid while the
    // Medium lives.
    blocks.push_back(std::make_unique<std::vector<uint8_t>>(from, from + std::max(count, 0) * uint64_t{sectorSize}));
    return RawScanBlock{first, blocks.back()->data(), count, sectorSize, &volume};
  }
  // The offset counts from the start sector, as the reader's does: start 10 and offset 100 give
  // byte 10 * 2048 + 100 = 20580 of the medium.
  std::vector<uint8_t> Expected(uint64_t startSector, uint64_t offset, uint32_t count) const {
    const auto begin = volume.Medium().begin() + static_cast<std::ptrdiff_t>(startSector * sectorSize + offset);
    return std::vector<uint8_t>(begin, begin + count);
  }

  FakeVolume volume;
  uint32_t sectorSize;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> blocks;
};

std::vector<uint8_t> ReadAt(KRawFileReader& reader, uint32_t offset, uint32_t count, bool* ok) {
  // Filled with 0xAA so that bytes the reader never wrote are not mistaken for the zeros it gives
  // after a failed volume read.
  std::vector<uint8_t> bytes(count, 0xAA);
  reader.Seek(offset);
  *ok = reader.Read(bytes.data(), count);
  return bytes;
}

// Sectors that a request covers to their end come straight from the block. A request that stops
// inside a sector gets that last part through a window read from the volume, even where the block
// holds the sector. So offset 100 with 4096 bytes ends at 4196, which is byte 100 of sector 12,
// and causes the one read {12, 4}.
TEST(KRawFileReader, ServesEachRequestFromTheBlockTheCacheOrOneVolumeRead) {
  constexpr uint64_t kFirst = 10;
  constexpr int32_t kCount = 4;
  const struct {
    const char* what;
    uint64_t startSector;
    uint32_t offset;
    uint32_t count;
    std::vector<VolumeRead> reads;
  } cases[] = {
      {"two whole block sectors", kFirst, 0, 2 * kSector, {}},
      {"the rest of a block sector", kFirst, 100, kSector - 100, {}},
      {"the whole block", kFirst, 0, kCount * kSector, {}},
      {"10 bytes ending inside sector 0", kFirst, 0, 10, {{kFirst, 4}}},
      {"ending inside a later block sector", kFirst, 100, 2 * kSector, {{kFirst + 2, 4}}},
      {"from the block's last sector past its end", kFirst, 3 * kSector + 100, kSector, {{kFirst + 4, 4}}},
      {"outside the block near a window edge", 30, 8190, 4, {{33, 4}}},
      {"outside the block over two windows", 30, 8190, 8200, {{33, 4}, {37, 4}}},
      {"before the block into it", kFirst - 2, 0, 5 * kSector, {{kFirst - 2, 4}}},
      {"count 0", 30, 0, 0, {}},
  };
  // Medium and reader are new for each case, so neither a cached window nor an earlier log entry
  // can hide a read.
  for (const auto& c : cases) {
    Medium medium;
    RawScanBlock block = medium.Block(kFirst, kCount);
    KRawFileReader reader(&block, c.startSector);
    bool ok = false;
    std::vector<uint8_t> got = ReadAt(reader, c.offset, c.count, &ok);
    EXPECT_TRUE(ok) << c.what;
    EXPECT_EQ(got, medium.Expected(c.startSector, c.offset, c.count)) << c.what;
    EXPECT_EQ(medium.volume.reads, c.reads) << c.what;
    EXPECT_EQ(reader.Tell(), c.offset + c.count) << c.what;
  }
}

TEST(KRawFileReader, ReadsEachWindowOutsideTheBlockOnceWhenReadingOnward) {
  Medium medium;
  RawScanBlock block = medium.Block(10, 4);
  KRawFileReader reader(&block, 40);
  std::vector<uint8_t> got(20000);
  // 100 does not divide the 8192-byte window, so some requests straddle two: the one at 8100 takes
  // 92 bytes from the first window and 8 from the second. The 20000 bytes need three windows in
  // all.
  for (uint32_t at = 0; at < got.size(); at += 100) ASSERT_TRUE(reader.Read(got.data() + at, 100));
  EXPECT_EQ(got, medium.Expected(40, 0, 20000));
  const std::vector<VolumeRead> expected = {{40, 4}, {44, 4}, {48, 4}};
  EXPECT_EQ(medium.volume.reads, expected);
  EXPECT_EQ(reader.Tell(), 20000u);
}

// Any request at any start delivers the medium's bytes, whatever mix of block, cache and
// volume serves it, for the sector sizes a block may state.
TEST(KRawFileReader, DeliversTheMediumBytesForAnyRequest) {
  for (uint32_t sectorSize : {512u, 2048u, 4096u}) {
    Medium medium(sectorSize, 96);
    const uint64_t mediumBytes = medium.volume.Medium().size();
    uint32_t state = 12345;
    // A fixed seed makes a failing trial repeatable. The shift drops the low bits, which repeat
    // after short cycles in a generator of this kind.
    auto next = [&state](uint32_t bound) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % bound;
    };
    for (int trial = 0; trial < 400; ++trial) {
      const uint64_t first = next(40);
      RawScanBlock block = medium.Block(first, static_cast<int32_t>(1 + next(16)));
      const uint64_t start = next(60);
      KRawFileReader reader(&block, start);
      // The last windows may run 16 sectors past the stream's end; the medium holds them.
      const uint64_t room = mediumBytes - (start + 16) * sectorSize;
      // The six requests share one reader, so a window cached for one request is still there when
      // the next jumps elsewhere, and stale bytes would show.
      for (int request = 0; request < 6; ++request) {
        const uint32_t offset = next(static_cast<uint32_t>(room - 1));
        // The offset is at most room - 2, so the bound here is at least 2 and next never divides
        // by zero. A count of 0 can come up.
        const uint32_t count = next(std::min<uint32_t>(static_cast<uint32_t>(room - offset), 3 * 8192));
        bool ok = false;
        std::vector<uint8_t> got = ReadAt(reader, offset, count, &ok);
        ASSERT_TRUE(ok) << sectorSize << " first " << first << " start " << start << " at " << offset;
        ASSERT_EQ(got, medium.Expected(start, offset, count))
            << sectorSize << " first " << first << " start " << start << " at " << offset << " count " << count;
      }
    }
  }
}

TEST(KRawFileReader, AWindowHoldsAsManySectorsAsFit8KiB) {
  // The real volume delivers 2048-byte sectors even when the block states 512, so the
  // window read must land in a buffer big enough for 16 of them.
  for (const auto& [stated, expectedSectors] : {std::pair{512u, 16u}, {1024u, 8u}, {2048u, 4u}, {8192u, 1u}}) {
    FakeVolume volume(testsupport::PatternBytes(64 * kRawVolumeSectorBytes, 3), kRawVolumeSectorBytes);
    // Without block data the byte has to come from a window. For 512 stated bytes that is 8192 /
    // 512 = 16 sectors, for which this volume writes 16 * 2048 = 32768 bytes.
    RawScanBlock block = {0, nullptr, 0, stated, &volume};
    KRawFileReader reader(&block, 20);
    uint8_t byte = 0;
    EXPECT_TRUE(reader.Read(&byte, 1)) << stated;
    const std::vector<VolumeRead> expected = {{20, expectedSectors}};
    EXPECT_EQ(volume.reads, expected) << stated;
    EXPECT_EQ(byte, volume.SectorData(20)[0]) << stated;
  }
}

TEST(KRawFileReader, AFailedVolumeReadGivesZerosNotTheLastWindow) {
  Medium medium;
  // The request below touches only sector 52, but its window runs to 55 and so takes in the
  // failing one.
  medium.volume.FailSector(53);
  RawScanBlock block = medium.Block(0, 4);
  KRawFileReader reader(&block, 40);
  bool ok = false;
  // Fills the cache with sectors 40 to 43, the bytes that would come back later if a failed read
  // left the old window in place.
  EXPECT_EQ(ReadAt(reader, 0, 64, &ok), medium.Expected(40, 0, 64));
  EXPECT_TRUE(ok);
  // Sectors 52-55 fail as one read: the bytes come back as zeros, and Read still
  // delivers them.
  EXPECT_EQ(ReadAt(reader, 12 * kSector, 64, &ok), std::vector<uint8_t>(64, 0));
  EXPECT_TRUE(ok);
  // Past the end of the medium, likewise.
  EXPECT_EQ(ReadAt(reader, 30 * kSector, 16, &ok), std::vector<uint8_t>(16, 0));
  EXPECT_TRUE(ok);
}

TEST(KRawFileReader, WithoutVolumeOrBlockDataTheOtherSourceServes) {
  Medium medium;
  RawScanBlock noVolume = medium.Block(10, 4);
  noVolume.volume = nullptr;
  KRawFileReader outside(&noVolume, 20);
  bool ok = false;
  EXPECT_EQ(ReadAt(outside, 0, 32, &ok), std::vector<uint8_t>(32, 0));
  EXPECT_TRUE(ok);
  KRawFileReader inside(&noVolume, 10);
  // A whole sector inside the block needs no window, so the absent volume does not matter here.
  EXPECT_EQ(ReadAt(inside, 0, kSector, &ok), medium.Expected(10, 0, kSector));
  EXPECT_TRUE(ok);

  // Two ways for a block to offer nothing: a count of 4 with null data, and data with a count of
  // -4. Both send the request to the volume.
  for (int32_t sectorCount : {4, -4}) {
    RawScanBlock noData = medium.Block(10, sectorCount);
    if (sectorCount > 0) noData.data = nullptr;
    KRawFileReader reader(&noData, 10);
    EXPECT_EQ(ReadAt(reader, 0, kSector, &ok), medium.Expected(10, 0, kSector)) << sectorCount;
    EXPECT_TRUE(ok);
    const std::vector<VolumeRead> expected = {{10, 4}};
    EXPECT_EQ(medium.volume.reads, expected) << sectorCount;
    // Clears the log so that the second pass compares only its own read.
    medium.volume.reads.clear();
  }
}

// Sets ORVANE_DEBUG_OUTPUT for the life of the object, so the trace lines show.
class DebugOutputOn {
 public:
  DebugOutputOn() { setenv("ORVANE_DEBUG_OUTPUT", "1", 1); }
  ~DebugOutputOn() { unsetenv("ORVANE_DEBUG_OUTPUT"); }
};

TEST(KRawFileReader, ARequestThatCannotCompleteFailsAndSaysSo) {
  // Must exist before the first failing Read, and lasts to the end of the test, so that later
  // tests run without the trace.
  DebugOutputOn debug;
  const struct {
    const char* what;
    uint32_t sectorSize;
    uint32_t offset;
    uint32_t count;
    uint32_t delivered;
    const char* trace;
  } cases[] = {
      // No whole sector fits the window: the cache never fills.
      {"sector size 16384", 16384, 0, 10, 0, "Read file failed(0, 10)!\r\n"},
      {"sector size 16384, partly from the block", 16384, 16000, 1000, 384, "Read file failed(384, 1000)!\r\n"},
      {"sector size 0", 0, 0, 10, 0, "Read file failed(0, 10)!\r\n"},
      // Offsets are 32-bit: nothing past the last one is read, nothing wraps to offset 0.
      {"past 4 GiB", 2048, 0xFFFFFFF0u, 32, 0, "Read file failed(0, 32)!\r\n"},
  };
  for (const auto& c : cases) {
    Medium medium(2048, 16);
    // The block states one sector of the case's size. The medium has 16 * 2048 = 32768 bytes, so
    // even a stated 16384 stays within real data. From offset 16000 the block can give 16384 -
    // 16000 = 384 bytes before a window is needed.
    RawScanBlock block = {0, medium.volume.SectorData(0), 1, c.sectorSize, &medium.volume};
    KRawFileReader reader(&block, 0);
    reader.Seek(c.offset);
    std::vector<uint8_t> bytes(c.count);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.Read(bytes.data(), c.count)) << c.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.trace) << c.what;
    // A failed Read still moves the position, by the bytes it delivered; the trace gives that
    // number first and the requested count second.
    EXPECT_EQ(reader.Tell(), c.offset + c.delivered) << c.what;
    if (c.delivered) {
      EXPECT_EQ(0, std::memcmp(bytes.data(), medium.volume.SectorData(0) + c.offset, c.delivered)) << c.what;
    }
    EXPECT_TRUE(medium.volume.reads.empty()) << c.what;
    EXPECT_TRUE(reader.Read(bytes.data(), 0)) << c.what;
  }
}

TEST(KRawFileReader, AReadEndingAtTheLastOffsetIsServed) {
  Medium medium;
  RawScanBlock block = medium.Block(0, 4);
  KRawFileReader reader(&block, 0);
  reader.Seek(0xFFFFFFF0u);
  // 0xFFFFFFF0 + 15 is exactly 0xFFFFFFFF, the highest position that fits 32 bits; one more byte
  // would wrap to 0. The offset lies far past the medium, so only success and position are
  // checked.
  uint8_t bytes[15];
  EXPECT_TRUE(reader.Read(bytes, sizeof(bytes)));
  EXPECT_EQ(reader.Tell(), 0xFFFFFFFFu);
}

TEST(KRawFileReader, SeekSkipAndReadByteMoveThePosition) {
  Medium medium;
  RawScanBlock block = medium.Block(10, 4);
  KRawFileReader reader(&block, 10);
  EXPECT_TRUE(reader.Seek(5));
  // Positions wrap as unsigned 32-bit numbers: 5 - 10 gives 0xFFFFFFFB, and skipping 10 forward
  // returns to 5.
  EXPECT_TRUE(reader.Skip(-10));
  EXPECT_EQ(reader.Tell(), 0xFFFFFFFBu);
  EXPECT_TRUE(reader.Skip(10));
  EXPECT_EQ(reader.Tell(), 5u);
  EXPECT_EQ(reader.ReadByte(), medium.volume.SectorData(10)[5]);
  EXPECT_EQ(reader.Tell(), 6u);

  RawScanBlock empty = {0, nullptr, 0, 0, nullptr};
  KRawFileReader broken(&empty, 0);
  // ReadByte has no way to report failure: it returns 0, and only the unmoved position tells that
  // apart from a real zero byte.
  EXPECT_EQ(broken.ReadByte(), 0);
  EXPECT_EQ(broken.Tell(), 0u);
}

}  // namespace
