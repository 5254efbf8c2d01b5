// The Full Scan sector pass: chunking, a chunk the volume refuses, the hooks' order and
// a stop, over a volume of numbered sectors and a reader that records what it is given.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/support/FakeVolumeBase.h"
#include "Kernel/support/IdleReader.h"

namespace {

// Sector n holds the byte n & 0xFF; reads starting at a sector of failAt fail.
class NumberedVolume final : public testsupport::FakeVolumeBase {
 public:
  explicit NumberedVolume(u64 sectors, int deviceType = kDeviceTypeOptical)
      : FakeVolumeBase("N:", "Numbered"), m_nSectors(sectors), m_nDeviceType(deviceType) {}
  u64 SectorCount() const override { return m_nSectors; }
  int GetDeviceType(int* out) override {
    *out = m_nDeviceType;
    return 0;
  }
  int ReadSectors(u64 first, void* buffer, u32 count) noexcept override {
    if (failAt.count(first)) return 1117;
    for (u32 i = 0; i < count; ++i) std::memset(static_cast<u8*>(buffer) + size_t{i} * kSectorBytes, int(first + i), kSectorBytes);
    return 0;
  }
  std::set<u64> failAt;

 private:
  u64 m_nSectors;
  int m_nDeviceType;
};

class RecordingReader : public testsupport::IdleReader {
 public:
  std::vector<std::string> events;
  void SetVolume(IVolumeIO* volume) override {
    IdleReader::SetVolume(volume);
    events.push_back("volume");
  }
  int Begin_ScanFS() override {
    events.push_back("begin");
    return 0;
  }
  int ScanSectors(ScanStats* stats, u64 first, const u8* data, u32 count) override {
    bool right = true;
    for (u32 i = 0; i < count; ++i) right &= data[size_t{i} * 2048] == u8(first + i);
    events.push_back(std::to_string(first) + "+" + std::to_string(count) + (right ? "" : " wrong"));
    ++stats->counts[kStatIsoRecords];
    return 0;
  }
  int End_ScanFS() override {
    events.push_back("end");
    return 0;
  }
};

TEST(SectorPass, ReadsTheMediumInChunksAndSkipsWhatCannotBeRead) {
  NumberedVolume volume(37);
  volume.failAt = {16};
  RecordingReader reader;
  const kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(&volume, {&reader});
  EXPECT_EQ(reader.events, (std::vector<std::string>{"volume", "begin", "0+16", "32+5", "end"}));
  EXPECT_FALSE(outcome.stopped);
  EXPECT_EQ(outcome.chunksScanned, 2u);
  EXPECT_EQ(outcome.chunksSkipped, 1u);
  EXPECT_EQ(outcome.stats.counts[kStatIsoRecords], 2u);
}

TEST(SectorPass, ChunksAre16SectorsOnAnOpticalDriveElse512) {
  NumberedVolume optical(20), other(600, 7);
  EXPECT_EQ(kernel::ChunkSectorsFor(&optical), 16u);
  EXPECT_EQ(kernel::ChunkSectorsFor(&other), 512u);
  EXPECT_EQ(kernel::ChunkSectorsFor(nullptr), 512u);
  RecordingReader reader;
  kernel::ScanWholeMedium(&other, {&reader});
  EXPECT_EQ(reader.events, (std::vector<std::string>{"volume", "begin", "0+512", "512+88", "end"}));
}

// A volume states 512-byte sectors for a drive that does not say 2048, yet its reads
// still deliver 2048-byte sectors: every chunk reaches the readers whole (the
// sanitized build also catches a read past the chunk buffer).
TEST(SectorPass, ReadsWholeSectorsWhateverSizeTheGeometryStates) {
  for (const int deviceType : {kDeviceTypeOptical, 7}) {
    NumberedVolume volume(600, deviceType);
    volume.geometryBytesPerSector = 512;
    RecordingReader reader;
    const kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(&volume, {&reader});
    EXPECT_EQ(outcome.chunksScanned, deviceType == kDeviceTypeOptical ? 38u : 2u);
    for (const std::string& event : reader.events) EXPECT_EQ(event.find("wrong"), std::string::npos) << event;
    EXPECT_EQ(reader.events.back(), "end");
  }
}

// The chunk buffer holds a chunk of the 2048-byte sectors a read delivers, or of the
// larger ones a geometry states; a stated size of 0 or past 64 KiB gets none.
TEST(SectorPass, ChunkBufferHoldsAChunkOfWhatAReadDelivers) {
  struct Case {
    u32 bytesPerSector;
    u32 chunkSectors;
    size_t bytes;
  };
  const Case cases[] = {
      {2048, 16, 16 * 2048}, {512, 16, 16 * 2048}, {1, 512, 512 * 2048}, {2352, 16, 16 * 2352},
      {65536, 16, 16 * 65536}, {0, 16, 0}, {65537, 16, 0}, {0xFFFFFFFFu, 512, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kernel::ChunkBufferBytes(c.bytesPerSector, c.chunkSectors), c.bytes) << c.bytesPerSector;
    EXPECT_EQ(kernel::MakeChunkBuffer(c.bytesPerSector, c.chunkSectors) != nullptr, c.bytes != 0) << c.bytesPerSector;
  }
}

// Without a geometry, or with a sector size no chunk buffer is made for, no reader is
// started.
TEST(SectorPass, NothingStartsWithoutAGeometryOrAChunkBuffer) {
  struct Case {
    int geometryResult;
    u32 bytesPerSector;
  };
  for (const Case c : {Case{1, 0}, Case{0, 65537}, Case{0, 0xFFFFFFFFu}}) {
    NumberedVolume volume(20);
    volume.geometryResult = c.geometryResult;
    volume.geometryBytesPerSector = c.bytesPerSector;
    RecordingReader reader;
    EXPECT_EQ(kernel::ScanWholeMedium(&volume, {&reader}).chunksScanned, 0u) << c.bytesPerSector;
    EXPECT_TRUE(reader.events.empty()) << c.bytesPerSector;
  }
}

// The hooks come in their order around each chunk; a stop asked for ends the pass
// before the next chunk is read, and the readers still finish.
TEST(SectorPass, HooksSurroundEveryChunkAndAStopEndsThePass) {
  struct Hooks : kernel::ISectorPassHooks {
    std::vector<std::string> events;
    size_t stopAfterChunks = 0;
    size_t chunks = 0;
    void BeforeChunk() override { events.push_back("before"); }
    bool IsStopRequested() override { return chunks == stopAfterChunks; }
    void ChunkScanned(const ScanStats&, u64 position, u32 count) override {
      events.push_back("scanned " + std::to_string(position) + "+" + std::to_string(count));
    }
    void AfterChunk(u64 position) override {
      ++chunks;
      events.push_back("after " + std::to_string(position));
    }
  } hooks;
  hooks.stopAfterChunks = 2;
  NumberedVolume volume(100);
  volume.failAt = {0};
  RecordingReader reader;
  const kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(&volume, {&reader}, &hooks);
  EXPECT_EQ(hooks.events, (std::vector<std::string>{"before", "after 0", "before", "scanned 16+16", "after 16",
                                                     "before"}));
  EXPECT_TRUE(outcome.stopped);
  EXPECT_EQ(reader.events.back(), "end");
}

}  // namespace
