// The ASF engine over ffmpeg's files and over headers changed to test the walk.
#include <gtest/gtest.h>

#include <string>

#include "Engines/Asf/AsfProxies.h"
#include "Engines/Asf/KASFFileType.h"
#include "Ostrel/Engines/EngineHarness.h"

namespace enginetest {
namespace {

const std::vector<uint8_t> kFileProperties = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                              0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};

uint64_t Find(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& what) {
  const auto at = std::search(bytes.begin(), bytes.end(), what.begin(), what.end());
  return static_cast<uint64_t>(at - bytes.begin());
}

// The File Size field of the File Properties Object.
void SetFileSize(std::vector<uint8_t>& asf, uint64_t size) { PutU64(asf, Find(asf, kFileProperties) + 40, size); }

struct AsfScan {
  std::vector<std::vector<Found>> found;  // asf, wma, wmv
  uint64_t objectsWalked;
};

AsfScan ScanAsf(const std::vector<uint8_t>& file, uint64_t sector = 0, int32_t blockSectors = 1) {
  Medium medium(sector + Medium::SectorsFor(file.size()) + 8);
  medium.Place(sector, file);
  CountingVolume volume(&medium.bytes());
  TypeHandle types[] = {Make<KASFFilesFileType>(), Make<KWMAFileType>(), Make<KWMVFileType>()};
  types[0]->BeginScan();
  const uint64_t before = KASFFileType::Instance().GetObjectsWalked();
  const RawScanBlock block = BlockOf(medium, sector, blockSectors, &volume);
  AsfScan scan;
  for (TypeHandle& type : types) {
    RecordingSink sink;
    type->ScanThisFileType(&block, &sink);
    scan.found.push_back(sink.found);
  }
  scan.objectsWalked = KASFFileType::Instance().GetObjectsWalked() - before;
  return scan;
}

TEST(AsfEngine, TheStreamsDecideTheTypeAndTheFilePropertiesTheSize) {
  std::vector<uint8_t> wmv = Sample("clip.wmv");
  SetFileSize(wmv, 1000000);
  const AsfScan video = ScanAsf(wmv, 40);
  EXPECT_EQ(video.found, (std::vector<std::vector<Found>>{{}, {}, {{40, 1000000}}}));
  // Six header objects, walked once for the three types.
  EXPECT_EQ(video.objectsWalked, 6u);

  const std::vector<uint8_t> wma = Sample("tone.wma");
  EXPECT_EQ(ScanAsf(wma).found, (std::vector<std::vector<Found>>{{}, {{0, int64_t(wma.size())}}, {}}));
  const std::vector<uint8_t> other = Sample("commands.asf");
  EXPECT_EQ(ScanAsf(other).found, (std::vector<std::vector<Found>>{{{0, int64_t(other.size())}}, {}, {}}));
}

TEST(AsfEngine, TheObjectWalkIsBounded) {
  const std::vector<uint8_t> wma = Sample("tone.wma");

  // 40 declared objects, each present: 32 are walked.
  std::vector<uint8_t> forty(wma.begin(), wma.begin() + 30);
  PutU32(forty, 24, 40);
  for (int k = 0; k < 40; ++k) {
    forty.resize(forty.size() + 24, static_cast<uint8_t>(0x40 + k));
    PutU64(forty, forty.size() - 8, 24);
  }
  EXPECT_EQ(ScanAsf(forty).objectsWalked, 32u);

  // No objects: an ASF file without size, not reported.
  std::vector<uint8_t> none = wma;
  PutU32(none, 24, 0);
  AsfScan scan;
  EXPECT_EQ(CaptureTrace([&] { scan = ScanAsf(none); }), "It may be an ASF file!\r\n");
  EXPECT_EQ(scan.found, (std::vector<std::vector<Found>>{{}, {}, {}}));
  EXPECT_EQ(scan.objectsWalked, 0u);

  // An object of size 0 is met again until the walk's bound; one of an enormous size
  // ends the walk without reading past what the reader can address.
  std::vector<uint8_t> zero = wma;
  PutU64(zero, 30 + 16, 0);
  const AsfScan again = ScanAsf(zero);
  EXPECT_EQ(again.objectsWalked, 5u);
  EXPECT_EQ(again.found[0], (std::vector<Found>{{0, int64_t(wma.size())}}));
  std::vector<uint8_t> enormous = wma;
  PutU64(enormous, 30 + 16, UINT64_MAX);
  const AsfScan cut = ScanAsf(enormous);
  EXPECT_EQ(cut.objectsWalked, 1u);
  // The walk ended before the audio stream was declared.
  EXPECT_EQ(cut.found[0], (std::vector<Found>{{0, int64_t(wma.size())}}));
}

TEST(AsfEngine, FileSizesAre64BitAndCappedAtTheMaximum) {
  const std::vector<uint8_t> wma = Sample("tone.wma");
  const struct {
    uint64_t fileSize;
    std::vector<Found> found;
  } cases[] = {
      {255, {}},
      {256, {{0, 256}}},
      {0x7FFFFFFF, {{0, 0x7FFFFFFF}}},
      {0x80000100, {{0, 0x7FFFFFFF}}},
      // 5 GiB: its low 32 bits alone would say 1 GiB.
      {0x140000000, {{0, 0x7FFFFFFF}}},
      {UINT64_MAX, {{0, 0x7FFFFFFF}}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> asf = wma;
    SetFileSize(asf, c.fileSize);
    EXPECT_EQ(ScanAsf(asf).found[1], c.found) << c.fileSize;
  }
}

TEST(AsfEngine, AHeaderCutBeforeItsFilePropertiesIsNotReported) {
  std::vector<uint8_t> wma = Sample("tone.wma");
  wma.resize(40);
  Medium medium(1);
  medium.Place(0, wma);
  CountingVolume volume(&medium.bytes());
  TypeHandle type = Make<KWMAFileType>();
  type->BeginScan();
  RecordingSink sink;
  const RawScanBlock block = BlockOf(medium, 0, 1, &volume);
  type->ScanThisFileType(&block, &sink);
  EXPECT_TRUE(sink.found.empty());
}

}  // namespace
}  // namespace enginetest
