// A folder of files with long names, on FAT32 media made by mkfs.fat and mtools on
// 2048-byte sectors, with a sector of its directory that cannot be read: its first,
// which the emulated drive fails over a ddrescue mapfile and gives as zeros, or a
// test volume gives as zeros; or the first of its second cluster, whose read a test
// volume fails, leaving another folder's directory sector in the buffer. Quick Scan
// and Full Scan list every file whose short entry lies in a readable sector, in that
// folder, and nothing of what a failed read left behind; a file is listed under its
// long name when every part of it could be read, else under its short name, never
// under the parts that remain. Every file is written out and compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Kernel/Fat/FatFolderImage.h"
#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/support/NamedFiles.h"
#include "Kernel/support/StaleReadVolume.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using fattest::FolderEntry;
using fattest::FolderLayout;

const std::string kMany = "MANY       ";
const std::string kDocs = "DOCS       ";

enum class Damage { kDriveCannotRead, kSectorOfZeros, kReadLeavesStaleBytes };
enum class ScanKind { kQuick, kFull };

// Names of two parts each, and of three, so that a damaged sector's end falls
// between a name's parts and its short entry, or amid one name's parts.
struct FolderNames {
  const char* label;
  const char* format;
  int count;
};
constexpr FolderNames kTwoParts{"TwoPartNames", "Scanned page %03d.tif", 160};
constexpr FolderNames kThreeParts{"ThreePartNames", "Entry %03d fox jumps over a dog.txt", 120};

struct Case {
  Damage damage;
  u32 clusterSectors;
  ScanKind scan;
  FolderNames names;
  size_t namesCut;  // files keeping their short entry and some, not all, of their parts
};

std::string CaseName(const Case& c) {
  const char* damage[] = {"DriveCannotRead", "SectorOfZeros", "ReadLeavesStaleBytes"};
  return std::string(damage[static_cast<int>(c.damage)]) + "ClusterOf" + std::to_string(c.clusterSectors) +
         (c.scan == ScanKind::kQuick ? "Quick" : "Full") + c.names.label;
}

void PrintTo(const Case& c, std::ostream* out) { *out << CaseName(c); }

// What the listing must show of each file of the folder: its short entry read or
// not, and the name it goes by.
struct Expected {
  std::set<std::string> listed;
  std::map<std::string, std::string> shown;  // name inside -> name listed under
  size_t namesCut = 0;
};

Expected ExpectedListing(const std::map<std::string, FolderEntry>& files, const std::set<u64>& lost) {
  Expected expected;
  for (const auto& [name, entry] : files) {
    if (lost.count(entry.shortSector)) continue;
    expected.listed.insert(name);
    size_t partsLost = 0;
    for (u64 part : entry.partSectors) partsLost += lost.count(part);
    expected.shown[name] = partsLost == 0 ? name : entry.shortName;
    if (partsLost > 0 && partsLost < entry.partSectors.size()) ++expected.namesCut;
  }
  return expected;
}

class FatDamagedFolder : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"mkfs.fat", "mcopy"})) ORVANE_SKIP_WITHOUT_TOOLS("mkfs.fat or mtools missing");
  }

  // The volume that damages sector as the case asks; null when it cannot be opened.
  IVolumeIO* DamagedVolume(const fs::path& image, const FolderLayout& layout, u64 sector) {
    const Case& c = GetParam();
    if (c.damage == Damage::kDriveCannotRead) {
      disc = std::make_unique<testsupport::DiscInDrive>(image, std::vector<testsupport::BadSectors>{{sector, 1}});
      return disc->IsOpen() ? &disc->volume : nullptr;
    }
    plain = std::make_unique<testsupport::StaleReadVolume>(image);
    if (c.damage == Damage::kSectorOfZeros) {
      plain->ZeroSectors(sector, 1);
    } else {
      plain->failingSector = sector;
      plain->stale = layout.SectorBytes(layout.FolderSectors(kDocs).at(0));
      // The sector read during the scan and fails when listed, as a marginal one may.
      plain->failing = c.scan == ScanKind::kQuick;
    }
    return plain->IsOpen() ? plain.get() : nullptr;
  }

  void List(IVolumeIO* volume, KFatFileSystem* reader) {
    reader->SetVolume(volume);
    if (GetParam().scan == ScanKind::kQuick) {
      ASSERT_EQ(reader->BuildFileList(1), 0);
      return;
    }
    if (plain) {
      ScanStats stats;
      fattest::RunFullScan(reader, plain.get(), &stats);
      plain->failing = GetParam().damage == Damage::kReadLeavesStaleBytes;
    } else {
      kernel::ScanWholeMedium(volume, {reader}, nullptr, 16);
    }
    ASSERT_EQ(reader->BuildFileList(0), 0);
  }

  testsupport::ScratchDir scratch;
  std::unique_ptr<testsupport::DiscInDrive> disc;
  std::unique_ptr<testsupport::StaleReadVolume> plain;
};

TEST_P(FatDamagedFolder, ListsEveryFileWhoseEntryCanBeReadUnderAWholeName) {
  const Case& c = GetParam();
  fs::path image;
  testsupport::NamedFiles source;
  ASSERT_TRUE(fattest::MakeFolderImage(scratch.path(), c.names.format, c.names.count, c.clusterSectors, &image,
                                       &source));
  const FolderLayout layout(image);
  const std::map<std::string, FolderEntry> files = layout.FolderFiles(kMany);
  ASSERT_EQ(files.size(), static_cast<size_t>(c.names.count));
  // A failed read is the chain's second cluster's, and takes all it asked for with it.
  const bool failedRead = c.damage == Damage::kReadLeavesStaleBytes;
  const u64 damaged = layout.FolderSectors(kMany).at(failedRead ? layout.ClusterSectors() : 0);
  std::set<u64> lost{damaged};
  if (failedRead) {
    for (u32 s = 1; s < layout.ClusterSectors(); ++s) lost.insert(damaged + s);
  }
  const Expected expected = ExpectedListing(files, lost);
  ASSERT_LT(expected.listed.size(), files.size());
  ASSERT_EQ(expected.namesCut, c.namesCut);

  IVolumeIO* volume = DamagedVolume(image, layout, damaged);
  ASSERT_TRUE(volume);
  KFatFileSystem reader;
  ASSERT_NO_FATAL_FAILURE(List(volume, &reader));
  KFileTree tree;
  ASSERT_EQ(reader.BuildTree(&tree), 0);

  std::set<std::string> listed;
  size_t underLongName = 0, underShortName = 0, underNeither = 0;
  for (const auto& [name, shown] : testsupport::RecoverNamedFolder(tree.GetRoot(), "Many", source, scratch / "out")) {
    listed.insert(name);
    const auto file = files.find(name);
    const std::string shortName = file == files.end() ? "" : file->second.shortName;
    underLongName += shown == name;
    underShortName += shown == shortName;
    underNeither += shown != name && shown != shortName;
    EXPECT_EQ(shown, expected.shown.count(name) ? expected.shown.at(name) : "(not listed)") << name;
  }
  EXPECT_TRUE(listed == expected.listed) << "listed " << listed.size() << " of " << expected.listed.size() << ": "
                                         << underLongName << " under the long name, " << underShortName
                                         << " under the short name, " << underNeither << " under neither";
  // Nothing of the folder is left over under "Lost Files".
  EXPECT_TRUE(testsupport::FoldersNamed(tree.GetRoot(), "Lost Files").empty());
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  for (ScanKind scan : {ScanKind::kQuick, ScanKind::kFull}) {
    // Four sectors to a cluster go through a test volume: the medium need not be read whole.
    const Case rows[] = {
        {Damage::kDriveCannotRead, 1, scan, kTwoParts, 0},
        {Damage::kSectorOfZeros, 4, scan, kTwoParts, 0},
        {Damage::kReadLeavesStaleBytes, 1, scan, kTwoParts, 0},
        {Damage::kReadLeavesStaleBytes, 4, scan, kTwoParts, 0},
        {Damage::kDriveCannotRead, 1, scan, kThreeParts, 1},
        {Damage::kSectorOfZeros, 4, scan, kThreeParts, 1},
        {Damage::kReadLeavesStaleBytes, 1, scan, kThreeParts, 1},
        {Damage::kReadLeavesStaleBytes, 4, scan, kThreeParts, 0},
    };
    cases.insert(cases.end(), std::begin(rows), std::end(rows));
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Media, FatDamagedFolder, ::testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<Case>& info) { return CaseName(info.param); });

}  // namespace
