// What the job's window hears of a file's zeros: during a read of a file's data, the
// file's own bytes among the sectors the volume gave as zeros (of a last sector only
// the file's part, of a raw sector all its bytes), and nothing during a read of
// structure made on the file's behalf, such as a table or an entry.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kernel/Volume/BetweenReads.h"
#include "Kernel/Volume/ContentRead.h"
#include "Kernel/Volume/ReadJob.h"
#include "Kernel/support/HeardZeros.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

constexpr u32 kSector = 2048;
constexpr u32 kRaw = 2352;

TEST(ContentRead, TheWindowHearsOfTheFilesOwnBytesOfZeros) {
  // Sector 140 is bad; a file of 40 sectors and 77 bytes lies at 100-140.
  const struct {
    const char* what;
    bool raw;
    u64 first;
    u32 count;
    std::optional<FileDataSpan> file;
    std::vector<std::pair<u64, u64>> heard;  // file offset, length
  } cases[] = {
      {"a table read on the file's behalf", false, 136, 8, std::nullopt, {}},
      {"content that is no file's", false, 136, 8, FileDataSpan{}, {}},
      {"the file's last sector: its 77 bytes", false, 100, 41, FileDataSpan{100, 0, 40 * kSector + 77, 0}, {{40 * kSector, 77}}},
      {"a piece of the file from inside a sector", false, 139, 2, FileDataSpan{139, 1000, 3000, 500000},
       {{500000 + kSector - 1000, 3000 - (kSector - 1000)}}},
      {"a piece that ends before the bad sector", false, 139, 2, FileDataSpan{139, 0, kSector, 0}, {}},
      {"raw audio sectors: every byte", true, 138, 4, FileDataSpan{138, 0, 4 * kRaw, 7 * kRaw}, {{9 * kRaw, kRaw}}},
  };
  testsupport::ScratchDir scratch;
  const std::filesystem::path image = scratch / "disc.iso";
  testsupport::WriteWholeFile(image, testsupport::PatternBytes(200 * kSector, 11));
  testsupport::DiscInDrive drive(image, {{140, 1}});
  ASSERT_TRUE(drive.IsOpen());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::HeardZeros window;
    KReadJobScope job;
    KBetweenReadsScope scope(&window);
    std::vector<u8> buffer(c.count * kRaw);
    // Twice: the second read gets the bad sector from what the job remembers, and the
    // window hears of it again.
    for (int pass = 0; pass < 2; ++pass) {
      std::optional<KContentReadScope> read;
      if (c.file && c.file->length > 0) {
        read.emplace(*c.file);
      } else if (c.file) {
        read.emplace();
      }
      ASSERT_EQ(c.raw ? drive.volume.ReadRawSectors(c.first, buffer.data(), c.count)
                      : drive.volume.ReadSectors(c.first, buffer.data(), c.count),
                0);
    }
    EXPECT_EQ(window.sectors, 2u);
    std::vector<std::pair<u64, u64>> twice = c.heard;
    twice.insert(twice.end(), c.heard.begin(), c.heard.end());
    EXPECT_EQ(window.fileBytes, twice);
  }
}

TEST(ContentRead, ScopesNestAndTheInnermostSaysWhatAReadIsFor) {
  EXPECT_EQ(kernel::CurrentSectorRead(), SectorRead::kStructure);
  u64 offset = 0, length = 0;
  {
    KContentReadScope file({10, 0, 100, 0});
    EXPECT_EQ(kernel::CurrentSectorRead(), SectorRead::kContent);
    EXPECT_TRUE(kernel::FileBytesAmong(10, 1, kSector, &offset, &length));
    {
      KContentReadScope plain;
      EXPECT_EQ(kernel::CurrentSectorRead(), SectorRead::kContent);
      EXPECT_FALSE(kernel::FileBytesAmong(10, 1, kSector, &offset, &length));
    }
    EXPECT_TRUE(kernel::FileBytesAmong(10, 1, kSector, &offset, &length));
    EXPECT_FALSE(kernel::FileBytesAmong(9, 1, kSector, &offset, &length));
    EXPECT_FALSE(kernel::FileBytesAmong(~u64{0}, 1, kSector, &offset, &length));
  }
  EXPECT_EQ(kernel::CurrentSectorRead(), SectorRead::kStructure);
  EXPECT_FALSE(kernel::FileBytesAmong(10, 1, kSector, &offset, &length));
}

}  // namespace
