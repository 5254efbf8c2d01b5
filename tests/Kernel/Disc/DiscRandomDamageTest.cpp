// A few bad ranges of 1 to 80 sectors, placed at random (from fixed seeds) over the
// written part of media made by real tools: ISO9660 + Joliet, a UDF bridge disc, a UDF
// disc with a virtual allocation table, FAT32, a multisession disc, and a disc of
// files the Deep Scan recognises. Each scan (Quick, Full, Full with Deep Scan) run as
// one job costs no more failed reads than the same scan with nothing remembered, never
// asks again for a sector the drive refused on its own, and lists by name, byte for
// byte, every file the scan lists with nothing remembered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Kernel/Udf/UdfTestSupport.h"
#include "Kernel/support/DiscJob.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BadSectors;
using testsupport::DiscScan;
constexpr u32 kSector = 2048;
constexpr int kSeedsPerMedium = 3;

// The sectors up to the last one that holds anything but zeros.
u64 WrittenSectors(const fs::path& image) {
  const std::vector<u8> bytes = testsupport::ReadWholeFile(image);
  size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == 0) --end;
  return (end + kSector - 1) / kSector;
}

// One to four ranges of 1 to 80 sectors within [0, sectors), sorted and apart.
std::vector<BadSectors> RandomDamage(std::mt19937& random, u64 sectors) {
  std::vector<BadSectors> ranges;
  const int count = std::uniform_int_distribution<int>(1, 4)(random);
  for (int i = 0; i < count; ++i) {
    const u64 length = std::uniform_int_distribution<u64>(1, 80)(random);
    const u64 first = std::uniform_int_distribution<u64>(0, sectors > length ? sectors - length : 0)(random);
    ranges.push_back({first, length});
  }
  std::sort(ranges.begin(), ranges.end(), [](const BadSectors& a, const BadSectors& b) { return a.first < b.first; });
  std::vector<BadSectors> apart;
  for (const BadSectors& range : ranges) {
    if (!apart.empty() && range.first <= apart.back().first + apart.back().count) {
      apart.back().count = std::max(apart.back().count, range.first + range.count - apart.back().first);
    } else {
      apart.push_back(range);
    }
  }
  return apart;
}

std::string DamageText(const std::vector<BadSectors>& bad) {
  std::string text;
  for (const BadSectors& range : bad) {
    text += (text.empty() ? "" : ", ") + std::to_string(range.first) + "+" + std::to_string(range.count);
  }
  return text;
}

class DiscRandomDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"genisoimage", "xorriso", "mkfs.fat", "mcopy", "python3", "ffmpeg", "convert"}))
      ORVANE_SKIP_WITHOUT_TOOLS("needs genisoimage, xorriso, mkfs.fat, mcopy, python3, ffmpeg and convert");
    for (int f = 0; f < 12; ++f) {
      char folder[32], format[32];
      std::snprintf(folder, sizeof(folder), "folder%02d", f);
      std::snprintf(format, sizeof(format), "f%02d_%%02d.txt", f);
      named.merge(testsupport::WriteNamedFiles(scratch / "src" / folder, format, 10));
    }
    named.merge(testsupport::WriteNamedFiles(scratch / "src", "root%02d.txt", 6));
  }

  fs::path Made(const std::string& name, const std::string& command) {
    const fs::path image = scratch / name;
    EXPECT_EQ(testsupport::RunCommand(command + " >/dev/null 2>&1"), 0) << command;
    return image;
  }

  std::string Src() const { return "'" + (scratch / "src").string() + "'"; }
  std::string Out(const std::string& name) const { return "'" + (scratch / name).string() + "'"; }
  static std::string Script(const std::string& name) { return "'" + testsupport::FixturePath(name).string() + "'"; }

  // Scans image under kSeedsPerMedium random damages, in a job and with nothing
  // remembered, and checks each pair.
  void ScanUnderRandomDamage(const char* medium, const fs::path& image, const std::vector<DiscScan>& scans,
                             u32 seed) {
    ASSERT_TRUE(fs::exists(image)) << image;
    const u64 written = WrittenSectors(image);
    std::mt19937 random(seed);
    for (int n = 0; n < kSeedsPerMedium; ++n) {
      const std::vector<BadSectors> bad = RandomDamage(random, written);
      const testsupport::DamagedImage disc{image, bad};
      for (DiscScan scan : scans) {
        testsupport::ExpectJobKeepsEverything(disc, scan, named, std::string(medium) + ", bad " + DamageText(bad));
      }
    }
  }

  testsupport::ScratchDir scratch;
  testsupport::NamedFiles named;
};

const std::vector<DiscScan> kAllScans{DiscScan::kQuick, DiscScan::kFull};

TEST_F(DiscRandomDamageTest, IsoJoliet) {
  const fs::path image =
      Made("joliet.iso", Script("make-iso-image.sh") + " joliet " + Src() + " " + Out("joliet.iso"));
  ScanUnderRandomDamage("ISO9660 + Joliet", image, kAllScans, 1);
}

TEST_F(DiscRandomDamageTest, UdfBridge) {
  const fs::path image =
      Made("bridge.iso", "genisoimage -quiet -udf -J -V BRIDGE -o " + Out("bridge.iso") + " " + Src());
  ScanUnderRandomDamage("UDF bridge", image, kAllScans, 2);
}

TEST_F(DiscRandomDamageTest, UdfWithVirtualAllocationTable) {
  const fs::path image =
      Made("vat.img", "python3 " + Script("make_udf_image.py") + " " + Src() + " " + Out("vat.img") +
                          " --vat 150 --sessions 2 --fragment");
  ScanUnderRandomDamage("UDF with VAT", image, kAllScans, 3);
}

// Files of three 4 KiB runs whose middle or last run the entry marks as not recorded
// (type 1: allocated, its blocks holding bytes of no file; type 2: no blocks at all),
// listed and saved as their bytes with zeros in the hole; under random damage, over
// the blocks of each type 1 hole with the sectors on both sides, and over every other
// sector of the holed files' stretch.
TEST_F(DiscRandomDamageTest, UdfWithHoles) {
  const char* holes[] = {"holes/hole00.bin:1:1", "holes/hole01.bin:1:2", "holes/hole02.bin:2:1",
                         "holes/hole03.bin:2:2"};
  std::string options = " --vat none --max-extent 4096";
  fs::create_directories(scratch / "src" / "holes");
  for (int i = 0; i < 4; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "hole%02d.bin", i);
    std::vector<u8> bytes(name, name + std::strlen(name));
    bytes.push_back('\n');
    const std::vector<u8> pattern = testsupport::PatternBytes(3 * 4096 - static_cast<u32>(bytes.size()), 40 + i);
    bytes.insert(bytes.end(), pattern.begin(), pattern.end());
    testsupport::WriteWholeFile(scratch / "src" / "holes" / name, bytes);
    const size_t run = i < 2 ? 1 : 2;
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(run * 4096), 4096, 0);
    named[name] = bytes;
    options += std::string(" --hole ") + holes[i];
  }
  const fs::path image =
      Made("holes.img", "python3 " + Script("make_udf_image.py") + " " + Src() + " " + Out("holes.img") + options);
  ScanUnderRandomDamage("UDF with holes", image, kAllScans, 7);

  const std::vector<udftest::ManifestLine> manifest = udftest::ReadManifest(image);
  u64 first = ~u64{0};
  u64 last = 0;
  std::map<std::string, std::pair<u64, u64>> holeSectors;  // path -> first, last
  for (const udftest::ManifestLine& line : manifest) {
    if (line.path.rfind("holes/", 0) != 0) continue;
    first = std::min(first, line.sector);
    last = std::max(last, line.sector);
    if (line.kind != "hole") continue;
    auto [at, added] = holeSectors.try_emplace(line.path, line.sector, line.sector);
    at->second.first = std::min(at->second.first, line.sector);
    at->second.second = std::max(at->second.second, line.sector);
  }
  ASSERT_EQ(holeSectors.size(), 2u) << "the two type 1 holes";
  for (const auto& [path, sectors] : holeSectors) {
    const testsupport::DamagedImage around{image, {{sectors.first - 2, sectors.second - sectors.first + 5}}};
    for (DiscScan scan : kAllScans) {
      testsupport::ExpectJobKeepsEverything(around, scan, named, "UDF with holes, bad around the hole of " + path);
    }
  }
  ASSERT_LT(first, last);
  const testsupport::DamagedImage marginal{image, testsupport::PatternedDamage(first, last + 1 - first, {1, 0})};
  for (DiscScan scan : kAllScans) {
    testsupport::ExpectJobKeepsEverything(marginal, scan, named, "UDF with holes, every other sector of the holed files");
  }
}

TEST_F(DiscRandomDamageTest, Fat32) {
  const fs::path image = Made("fat.img", Script("make_fat_folder_image.sh") + " " + Src() + " " + Out("fat.img") + " 1");
  ScanUnderRandomDamage("FAT32", image, kAllScans, 4);
}

TEST_F(DiscRandomDamageTest, Multisession) {
  const fs::path image =
      Made("multi.iso", Script("make-iso-image.sh") + " joliet " + Src() + " " + Out("multi.iso") + " && " +
                            Script("make-iso-image.sh") + " remove " + Out("multi.iso") + " /folder03");
  ScanUnderRandomDamage("multisession", image, kAllScans, 5);
}

TEST_F(DiscRandomDamageTest, DeepScanMedia) {
  const fs::path media = scratch / "src" / "media";
  fs::create_directories(media);
  ASSERT_EQ(testsupport::RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=12 -ac 1 -c:a libmp3lame "
                                    "-b:a 128k -write_xing 0 -id3v2_version 0 -fflags +bitexact '" +
                                    (media / "song.mp3").string() + "'"),
            0);
  ASSERT_EQ(testsupport::RunCommand("convert -seed 7 -size 640x480 plasma:fractal -quality 92 '" +
                                    (media / "photo.jpg").string() + "' >/dev/null 2>&1"),
            0);
  const fs::path image = Made("deep.iso", Script("make-iso-image.sh") + " joliet " + Src() + " " + Out("deep.iso"));
  ScanUnderRandomDamage("Deep Scan media", image, {DiscScan::kQuick, DiscScan::kFull, DiscScan::kFullDeep}, 6);
}

}  // namespace
