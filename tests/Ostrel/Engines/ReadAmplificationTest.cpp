// How many bytes the engines read through the volume on top of the blocks the Deep Scan
// reader reads itself. Sectors of a candidate that lie in its block are taken from the
// block; only structures beyond the block cost volume reads, one per cache window.
#include <gtest/gtest.h>

#include <cstdio>

#include "Ostrel/Engines/EngineHarness.h"
#include "Ostrel/Engines/EngineTypes.h"

namespace enginetest {
namespace {

const char* const kSamples[] = {
    "single_strip.tif",
    "multi_strip.tif",
    "nikon.nef",
    "kodak.dcr",
    "canon.cr2",
    "olympus.orf",
    "note.doc",
    "sheet.xls",
    "slides.ppt.gz",
    "drawing.vsd",
    "plan.mpp",
    "leaflet.pub",
    "tone.wma",
    "clip.wmv",
    "commands.asf",
    "report.docx",
    "picture_report.docx",
    "deck.pptx",
    "letter.odt",
    "picture_letter.odt",
    "budget.ods",
};

// The samples one after another with a filler sector between them, as files lie on a
// disc, repeated so that they fall at different places in the blocks.
Medium SampleDisc(int rounds) {
  std::vector<std::vector<uint8_t>> files;
  uint64_t sectors = 1;
  for (const char* name : kSamples) {
    files.push_back(Sample(name));
    sectors += Medium::SectorsFor(files.back().size()) + 1;
  }
  Medium medium(sectors * static_cast<uint64_t>(rounds) + 3 * static_cast<uint64_t>(rounds));
  uint64_t at = 1;
  for (int round = 0; round < rounds; ++round) {
    for (const auto& file : files) {
      medium.Place(at, file);
      at += Medium::SectorsFor(file.size()) + 1;
    }
    at += static_cast<uint64_t>(round % 3) + 1;
  }
  return medium;
}

TEST(ReadAmplification, EnginesReadLittleBeyondTheBlocksTheyAreGiven) {
  const Medium disc = SampleDisc(4);
  for (int32_t blockSectors : {16, 512}) {
    EngineTypes types;
    CountingVolume volume(&disc.bytes());
    const ScanResult result = DeepScan(types.All(), disc, blockSectors, &volume);
    const double amplification = static_cast<double>(volume.bytesRead) / static_cast<double>(result.bytesScanned);
    std::printf("[ figure   ] read amplification with %d-sector blocks: %.4f (%llu bytes read for %llu scanned)\n",
                blockSectors, amplification, static_cast<unsigned long long>(volume.bytesRead),
                static_cast<unsigned long long>(result.bytesScanned));
    RecordProperty("amplification_" + std::to_string(blockSectors), std::to_string(amplification));
    // Every sample was found, so every candidate was read.
    size_t found = 0;
    for (const auto& reports : result.perType) found += reports.size();
    EXPECT_EQ(found, 4u * std::size(kSamples));
    EXPECT_LT(amplification, 1.25) << blockSectors;
  }
}

}  // namespace
}  // namespace enginetest
