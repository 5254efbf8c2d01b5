// The readers of content say so: a Deep Scan recogniser reading through the volume it
// is handed, and a file's data read through a stream pass over the sectors a trim gave
// up earlier in the job, as a read of structure of the same sectors does not; and a
// file's data tells the window only of the file's own bytes. Sectors 40-59 are bad: a
// read of 32-63 refuses 40 and 59 and gives up 41-58. The Full Scan's sector pass reads
// as the sieves need, as structure: what a recogniser gave up reading ahead of it, the
// pass still gets from the drive.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kernel/DeepScan/FakeRawFileType.h"
#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/DeepScan/RawTypeRegistration.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/Volume/BetweenReads.h"
#include "Kernel/Volume/ContentRead.h"
#include "Kernel/Volume/ReadJob.h"
#include "Kernel/support/HeardZeros.h"
#include "Kernel/support/IdleReader.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

constexpr u32 kSector = 2048;
constexpr u32 kSectors = 128;

bool WriteImage(const std::filesystem::path& image) {
  testsupport::WriteWholeFile(image, testsupport::PatternBytes(kSectors * kSector, 5));
  return true;
}

// The disc in drive 0, and a job in which the read of 32-63 has been made, as a reader
// of structure makes it.
class GivenUpDisc {
  testsupport::ScratchDir m_Scratch;
  const std::filesystem::path m_Image = m_Scratch / "disc.iso";
  const bool m_bWritten = WriteImage(m_Image);

 public:
  testsupport::DiscInDrive drive{m_Image, {{40, 20}}};

  void BeginJob() {
    m_Job.emplace();
    std::vector<u8> buffer(32 * kSector);
    ASSERT_EQ(drive.volume.ReadSectors(32, buffer.data(), 32), 0);
    ASSERT_EQ(drive.volume.GetRemembered().GivenUpRangeCount(), 1u);
  }
  u64 Failed() const { return drive.volume.GetReadCounts().failed; }

 private:
  std::optional<KReadJobScope> m_Job;
};

TEST(ContentReaders, PassOverTheSectorsATrimGaveUp) {
  std::vector<u8> data(16 * kSector);
  deepscantest::FakeRawFileType type("fak", "Fake File");
  deepscantest::RawTypeRegistration registration({&type});
  const struct {
    const char* what;
    std::function<void(KCdVolume&)> read;
  } readers[] = {
      {"a recogniser",
       [&](KCdVolume& volume) {
         KRawFileSystem raw;
         raw.SetVolume(&volume);
         ASSERT_EQ(raw.Begin_ScanFS(), 0);
         raw.ScanSectors(nullptr, 44, data.data(), 8);  // it reads its block through the volume
         ASSERT_EQ(type.blocks.size(), 1u);
         type.blocks.clear();
       }},
      {"a file's data",
       [&](KCdVolume& volume) {
         FileNode node{};
         node.size = 8 * kSector;
         KExtentFileStream stream(&node, &volume);
         KExtentList runs;
         ASSERT_TRUE(runs.Add(44, 8));
         ASSERT_TRUE(stream.SetExtents(runs));
         u64 done = 0;
         stream.Read(data.data(), 8 * kSector, &done);
         ASSERT_EQ(done, u64{8 * kSector});
       }},
  };
  for (const auto& reader : readers) {
    SCOPED_TRACE(reader.what);
    GivenUpDisc disc;
    ASSERT_TRUE(disc.drive.IsOpen());
    disc.BeginJob();
    const u64 before = disc.Failed();
    reader.read(disc.drive.volume);
    EXPECT_EQ(disc.Failed(), before);
    // The same sectors read for structure are asked for: 44-51 fail whole, then alone.
    std::vector<u8> structure(8 * kSector);
    disc.drive.volume.ReadSectors(44, structure.data(), 8);
    EXPECT_EQ(disc.Failed(), before + 3);
  }
}

// A recogniser reads ahead of the pass, as content, a window of four sectors whose two
// ends are unreadable: it gives up the two between them before the pass reaches them,
// though the drive reads them well and they may hold a directory. The pass's chunks of
// 16 split the window, so with nothing remembered the pass's own trim gets both; in
// the job it gets them too, at no more failed reads.
TEST(ContentReaders, TheSectorPassGetsWhatARecogniserGaveUpAheadOfIt) {
  class ReadingAhead : public testsupport::IdleReader {
   public:
    int ScanSectors(ScanStats*, u64 firstSector, const u8* data, u32 count) override {
      if (firstSector == 16) {
        KContentReadScope content;
        std::vector<u8> window(4 * kSector);
        GetVolume()->ReadSectors(46, window.data(), 4);
      }
      seen.insert(seen.end(), data, data + size_t{count} * kSector);
      return 0;
    }
    std::vector<u8> seen;
  };
  testsupport::ScratchDir scratch;
  const std::filesystem::path image = scratch / "disc.iso";
  const std::vector<u8> bytes = testsupport::PatternBytes(kSectors * kSector, 5);
  testsupport::WriteWholeFile(image, bytes);
  testsupport::DiscInDrive drive{image, {{46, 1}, {49, 1}}};
  ASSERT_TRUE(drive.IsOpen());
  auto pass = [&] {
    ReadingAhead reader;
    reader.SetVolume(&drive.volume);
    std::vector<u8> chunk(16 * kSector);
    const u64 before = drive.volume.GetReadCounts().failed;
    kernel::RunSectorPass(&drive.volume, {&reader}, kSectors, 16, chunk.data(), nullptr);
    return std::make_pair(reader.seen, drive.volume.GetReadCounts().failed - before);
  };
  const auto [alone, failedAlone] = pass();
  KReadJobScope job;
  const auto [inJob, failedInJob] = pass();
  for (const u32 sector : {47u, 48u}) {
    SCOPED_TRACE(sector);
    const auto disc = bytes.begin() + sector * kSector;
    EXPECT_TRUE(std::equal(disc, disc + kSector, alone.begin() + sector * kSector));
    EXPECT_TRUE(std::equal(disc, disc + kSector, inJob.begin() + sector * kSector));
  }
  EXPECT_EQ(inJob, alone);
  EXPECT_LE(failedInJob, failedAlone);
}

// A file of two sectors and 77 bytes at 57-59, all three given as zeros: the window
// hears of the file's 4173 bytes, not of three whole sectors.
TEST(ContentReaders, AFileStreamTellsOfTheFilesOwnBytes) {
  testsupport::HeardZeros window;
  GivenUpDisc disc;
  ASSERT_TRUE(disc.drive.IsOpen());
  disc.BeginJob();
  KBetweenReadsScope scope(&window);
  FileNode node{};
  node.size = 2 * kSector + 77;
  KExtentFileStream stream(&node, &disc.drive.volume);
  KExtentList runs;
  ASSERT_TRUE(runs.Add(57, 3));
  ASSERT_TRUE(stream.SetExtents(runs));
  std::vector<u8> data(3 * kSector);
  u64 done = 0;
  stream.Read(data.data(), data.size(), &done);
  EXPECT_EQ(done, u64{2 * kSector + 77});
  EXPECT_EQ(window.FileByteCount(), u64{2 * kSector + 77});
}

}  // namespace
