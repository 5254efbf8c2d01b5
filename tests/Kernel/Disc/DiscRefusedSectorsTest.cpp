// A damaged disc read by whole jobs, as the program reads it: the disc object's Quick
// Scan, or its Full Scan with Deep Scan from the sector pass through the rebuilding,
// over a genisoimage image in the emulated drive whose image file fails its reads over
// the damaged sectors (each failed read of the drive is one failed read of the file,
// logged with its sectors). Within one job no sector the drive refused on its own is
// asked for again, and the job costs fewer failed reads than the same scan with
// nothing remembered. Each case also runs outside a job, where nothing is remembered,
// to show that its disc does make the readers come back to the refused sectors; the
// files found are the same either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Kernel/support/DiscJob.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BadSectors;
using testsupport::DiscScan;
using testsupport::DiscScanFigures;
constexpr u32 kSector = 2048;

void Print(const char* what, const DiscScanFigures& f) {
  std::printf("%-34s failed reads %" PRIu64 " in the pass + %" PRIu64 " after it, %" PRIu64
              " sectors remembered, %zu files\n",
              what, f.failedInPass, f.failedAfterPass, f.remembered, f.files.size());
}

class DiscRefusedSectorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"genisoimage", "ffmpeg", "isoinfo"}))
      ORVANE_SKIP_WITHOUT_TOOLS("needs genisoimage, isoinfo and ffmpeg");
  }

  fs::path MakeIso(const std::string& options) {
    const fs::path image = scratch / "disc.iso";
    EXPECT_EQ(testsupport::RunCommand("genisoimage -quiet " + options + " -o '" + image.string() + "' '" +
                                      (scratch / "src").string() + "' >/dev/null 2>&1"),
              0);
    return image;
  }

  // The first sector of the image that opens with the first sector of file.
  static u64 SectorOfFile(const fs::path& image, const fs::path& file) {
    const std::vector<u8> disc = testsupport::ReadWholeFile(image);
    const std::vector<u8> bytes = testsupport::ReadWholeFile(file);
    for (size_t at = 0; at + kSector <= disc.size(); at += kSector) {
      if (std::equal(bytes.begin(), bytes.begin() + kSector, disc.begin() + static_cast<std::ptrdiff_t>(at)))
        return at / kSector;
    }
    ADD_FAILURE() << file << " is not on the image";
    return 0;
  }

  testsupport::ScratchDir scratch;
};

// A recogniser walking an MP3 reads ahead into the damaged area inside it; the pass
// comes to the same sectors later. Only the first to meet them pays for them.
TEST_F(DiscRefusedSectorsTest, ADeepScanPaysForADamagedAreaOnce) {
  fs::create_directories(scratch / "src");
  const fs::path mp3 = scratch / "src" / "song.mp3";
  ASSERT_EQ(testsupport::RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=40 -ac 1 -c:a libmp3lame "
                                    "-b:a 128k -write_xing 0 -id3v2_version 0 -fflags +bitexact '" +
                                    mp3.string() + "'"),
            0);
  testsupport::WriteNamedFiles(scratch / "src", "note%03d.txt", 20);
  const fs::path image = MakeIso("-J");
  const u64 damaged = SectorOfFile(image, mp3) + 100;
  ASSERT_GT(fs::file_size(mp3) / kSector, 100u + 64u + 16u);

  {
    const testsupport::DamagedImage disc{image, {{damaged, 64}}};
    const DiscScanFigures outside = ScanDamagedImage(disc, DiscScan::kFullDeep, false);
    const DiscScanFigures job = ScanDamagedImage(disc, DiscScan::kFullDeep, true);
    Print("Deep Scan over the MP3, no job", outside);
    Print("Deep Scan over the MP3, one job", job);
    EXPECT_TRUE(outside.refusedAskedAgain.has_value()) << "the readers never came back to the damaged area";
    EXPECT_EQ(job.refusedAskedAgain, std::nullopt) << "sector " << job.refusedAskedAgain.value_or(0);
    EXPECT_LT(job.FailedReads(), outside.FailedReads());
    // What the job cost when it remembered the sectors between two failures for every
    // read alike: reads of content still pass over them.
    EXPECT_LE(job.FailedReads(), 18u);
    EXPECT_GT(job.remembered, 0u);
    EXPECT_EQ(job.files, outside.files);
  }
}

// Every directory but the two roots unreadable: the pass fails on them, and the
// rebuilding, which reads the folders their parents name, asks the drive for none of
// them again. The Joliet root lies between the unreadable folders of both hierarchies,
// inside one chunk of the pass, whose trim gave it up untried: the rebuilding's read of
// it, a read of structure, still asks for it, and its files keep their Joliet names.
TEST_F(DiscRefusedSectorsTest, TheRebuildingAsksForNoSectorThePassFoundUnreadable) {
  testsupport::WriteNamedFiles(scratch / "src", "root%03d.txt", 5);
  for (const char* folder : {"A", "B", "B/C", "B/C/D"}) {
    testsupport::WriteNamedFiles(scratch / "src" / folder, "file%03d.txt", 12);
  }
  const fs::path image = MakeIso("-J");
  // isoinfo lists each folder with its extent: "d--------- ... [    23 02]  NAME".
  std::vector<BadSectors> bad;
  for (const char* tree : {"", "-J"}) {
    const std::string listing = scratch / (std::string("listing") + tree);
    ASSERT_EQ(testsupport::RunCommand(std::string("isoinfo ") + tree + " -l -i '" + image.string() + "' > '" +
                                      listing + "'"),
              0);
    const std::vector<u8> text = testsupport::ReadWholeFile(listing);
    std::string line;
    for (u8 c : text) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      unsigned extent = 0;
      const size_t open = line.find('[');
      const bool folder = line.rfind("d", 0) == 0 && line.find("]  . ") == std::string::npos &&
                          line.find("]  .. ") == std::string::npos && line.back() != '.';
      if (folder && open != std::string::npos && std::sscanf(line.c_str() + open + 1, "%u", &extent) == 1)
        bad.push_back({extent, 1});
      line.clear();
    }
  }
  ASSERT_EQ(bad.size(), 8u);  // four folders, in each hierarchy
  std::sort(bad.begin(), bad.end(), [](const BadSectors& a, const BadSectors& b) { return a.first < b.first; });

  const testsupport::DamagedImage disc{image, bad};
  const DiscScanFigures outside = ScanDamagedImage(disc, DiscScan::kFull, false);
  const DiscScanFigures job = ScanDamagedImage(disc, DiscScan::kFull, true);
  Print("unreadable folders, no job", outside);
  Print("unreadable folders, one job", job);
  EXPECT_TRUE(outside.refusedAskedAgain.has_value()) << "the rebuilding read no unreadable folder again";
  EXPECT_EQ(job.refusedAskedAgain, std::nullopt) << "sector " << job.refusedAskedAgain.value_or(0);
  EXPECT_EQ(job.failedInPass, outside.failedInPass);
  EXPECT_LT(job.failedAfterPass, outside.failedAfterPass);
  EXPECT_EQ(job.files, outside.files);
  for (const char* root : {"ROOT000.TXT", "root000.txt"}) {
    EXPECT_EQ(std::count_if(job.files.begin(), job.files.end(),
                            [root](const std::string& path) { return path.find(root) != std::string::npos; }),
              1)
        << root;
  }
}

// A wholly unreadable disc: one reader after another asks for the volume descriptors;
// only the first pays.
TEST_F(DiscRefusedSectorsTest, AQuickScanOfAnUnreadableDiscAsksForEachSectorOnce) {
  testsupport::WriteNamedFiles(scratch / "src", "file%03d.txt", 10);
  const fs::path image = MakeIso("-J");
  const std::vector<BadSectors> everything{{0, fs::file_size(image) / kSector}};
  const testsupport::DamagedImage disc{image, everything};
  const DiscScanFigures outside = ScanDamagedImage(disc, DiscScan::kQuick, false);
  const DiscScanFigures job = ScanDamagedImage(disc, DiscScan::kQuick, true);
  Print("wholly unreadable, no job", outside);
  Print("wholly unreadable, one job", job);
  EXPECT_TRUE(outside.refusedAskedAgain.has_value());
  EXPECT_EQ(job.refusedAskedAgain, std::nullopt) << "sector " << job.refusedAskedAgain.value_or(0);
  EXPECT_LT(job.failedInPass, outside.failedInPass);
  EXPECT_LE(job.failedInPass, 22u);
  EXPECT_EQ(job.files, outside.files);
}

}  // namespace
