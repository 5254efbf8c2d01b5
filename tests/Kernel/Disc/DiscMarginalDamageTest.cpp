// Marginal damage, as on a worn edge: over a region, every other sector (or two of
// every three, or sprinkled single sectors) unreadable, over the directories of
// genisoimage and mkfs.fat/mtools media. A scan run as one job (as the main window
// runs it) lists by name, byte for byte, at least every file the same scan lists with
// nothing remembered, at no more failed reads of the drive, and never asks again for
// a sector the drive refused on its own. Contiguous damage is a row too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/support/DiscJob.h"
#include "Kernel/support/IsoRootDirectory.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DiscScan;
constexpr u32 kSector = 2048;

// The first sector of a FAT32 root directory, from the boot sector.
u64 FatRootSector(const fs::path& image) {
  std::vector<u8> boot(512);
  FILE* file = std::fopen(image.c_str(), "rb");
  EXPECT_NE(file, nullptr);
  if (!file) return 0;
  EXPECT_EQ(std::fread(boot.data(), 1, boot.size(), file), boot.size());
  std::fclose(file);
  const u64 bytesPerSector = ReadLe16(boot.data() + 11);
  const u64 clusterSectors = boot[13];
  const u64 reserved = ReadLe16(boot.data() + 14);
  const u64 fats = boot[16];
  const u64 fatSectors = ReadLe32(boot.data() + 36);
  const u64 rootCluster = ReadLe32(boot.data() + 44);
  EXPECT_EQ(bytesPerSector, kSector);
  return reserved + fats * fatSectors + (rootCluster - 2) * clusterSectors;
}

class DiscMarginalDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"genisoimage", "mkfs.fat", "mcopy"}))
      ORVANE_SKIP_WITHOUT_TOOLS("needs genisoimage, mkfs.fat and mcopy");
  }

  // folders folders of files named files each, every file named alike nowhere else.
  testsupport::NamedFiles WriteFolders(int folders, int files) {
    testsupport::NamedFiles named;
    for (int f = 0; f < folders; ++f) {
      char folder[32], format[32];
      std::snprintf(folder, sizeof(folder), "folder%03d", f);
      std::snprintf(format, sizeof(format), "f%03d_%%02d.txt", f);
      named.merge(testsupport::WriteNamedFiles(scratch / "src" / folder, format, files));
    }
    return named;
  }

  fs::path MakeIso(const std::string& kind) {
    const fs::path image = scratch / (kind + ".iso");
    EXPECT_EQ(testsupport::RunCommand("'" + testsupport::FixturePath("make-iso-image.sh").string() + "' " + kind +
                                      " '" + (scratch / "src").string() + "' '" + image.string() + "'"),
              0);
    return image;
  }

  fs::path MakeFat() {
    const fs::path image = scratch / "fat.img";
    EXPECT_EQ(testsupport::RunCommand("'" + testsupport::FixturePath("make_fat_folder_image.sh").string() + "' '" +
                                      (scratch / "src").string() + "' '" + image.string() + "' 1"),
              0);
    return image;
  }

  testsupport::ScratchDir scratch;
};

const std::vector<bool> kEveryOther{true, false};

// Every other sector from 21 to 83 over the descriptors, path tables and
// directories of an ISO9660 + Joliet disc of 290 files.
TEST_F(DiscMarginalDamageTest, EveryOtherSectorOverTheStructuresOfAnIsoDisc) {
  const testsupport::NamedFiles named = WriteFolders(10, 29);
  const fs::path image = MakeIso("joliet");
  const testsupport::DamagedImage disc{image, testsupport::PatternedDamage(21, 63, kEveryOther)};
  for (DiscScan scan : {DiscScan::kQuick, DiscScan::kFull}) {
    ExpectJobKeepsEverything(disc, scan, named, "ISO9660 + Joliet, sectors 21, 23, ..., 83");
  }
}

// Damage patterns over 64 sectors of the directories of a disc of 150 small folders:
// on ISO9660 + Joliet from the root directory on, over the folders' directories that
// follow it; on FAT32 from the eighth sector after the root directory's first, where
// mtools put the folders' directories and their files.
TEST_F(DiscMarginalDamageTest, DamagePatternsOverTheDirectoriesOfManySmallFolders) {
  const testsupport::NamedFiles named = WriteFolders(150, 8);
  const struct {
    const char* what;
    std::vector<bool> pattern;
  } patterns[] = {
      {"contiguous", {true}},
      {"every other sector", kEveryOther},
      {"two of every three", {true, true, false}},
      {"sprinkled single sectors", {true, false, false, false, false, true, false, false, false, false, false,
                                    false, false, true, false, false, false}},
  };
  const struct {
    const char* what;
    fs::path image;
    u64 damageStart;
  } media[] = {
      {"ISO9660 + Joliet", MakeIso("joliet"), 0},
      {"FAT32", MakeFat(), 8},
  };
  for (const auto& medium : media) {
    const u64 root = medium.image.extension() == ".iso" ? testsupport::IsoRootDirectorySector(medium.image)
                                                        : FatRootSector(medium.image);
    for (const auto& pattern : patterns) {
      const testsupport::DamagedImage disc{
          medium.image, testsupport::PatternedDamage(root + medium.damageStart, 64, pattern.pattern)};
      for (DiscScan scan : {DiscScan::kQuick, DiscScan::kFull}) {
        ExpectJobKeepsEverything(disc, scan, named, std::string(medium.what) + ", " + pattern.what);
      }
    }
  }
}

}  // namespace
