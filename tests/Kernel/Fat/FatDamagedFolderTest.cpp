// A folder of 160 files with long names, on FAT32 media made by mkfs.fat and mtools
// on 2048-byte sectors, whose directory's first sector cannot be read: through the
// emulated drive over a ddrescue mapfile (one sector to a cluster), and with four
// sectors to a cluster on a test volume that reads the sector as the drive does, as
// zeros. Quick Scan and Full Scan list every file whose short entry lies in a
// readable sector, in that folder, under its long name when all of the name's parts
// lie in readable sectors; every file is written out and compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

constexpr int kFolderFiles = 160;
constexpr u32 kSector = 2048;
constexpr u32 kEntry = 32;

u32 Le16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }
u32 Le32(const Bytes& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }

Bytes ReadSectors(const fs::path& image, u64 sector, u32 count) {
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sector * kSector));
  Bytes bytes(static_cast<size_t>(count) * kSector);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

// What the folder's directory, read as the FAT32 layout lays it out, says of each
// file: whether its short entry, and every part of its long name, lie outside the
// lost sector (the directory's first).
struct EntryPlace {
  bool listed;
  bool longNameKept;
};

class FolderLayout {
 public:
  explicit FolderLayout(const fs::path& image) : m_Image(image) {
    const Bytes boot = ReadSectors(image, 0, 1);
    m_nClusterSectors = boot[13];
    m_nFatStart = Le16(boot, 14);
    m_nDataStart = m_nFatStart + boot[16] * Le32(boot, 36);
    // The root's short entry "MANY" names the folder's first cluster.
    const Bytes root = ReadSectors(image, ClusterSector(Le32(boot, 44)), m_nClusterSectors);
    for (size_t at = 0; at < root.size(); at += kEntry) {
      if (std::string(root.begin() + static_cast<std::ptrdiff_t>(at), root.begin() + static_cast<std::ptrdiff_t>(at + 11)) ==
              "MANY       " &&
          (root[at + 11] & 0x10))
        m_nFolderCluster = Cluster(root, at);
    }
  }

  u64 FirstSector() const { return ClusterSector(m_nFolderCluster); }

  // By the name each file's data opens with.
  std::map<std::string, EntryPlace> Places() const {
    std::map<std::string, EntryPlace> places;
    std::vector<u64> partSectors;
    for (u32 cluster = m_nFolderCluster; cluster >= 2 && cluster < 0x0FFFFFF7; cluster = Next(cluster)) {
      const Bytes entries = ReadSectors(m_Image, ClusterSector(cluster), m_nClusterSectors);
      for (size_t at = 0; at < entries.size(); at += kEntry) {
        const u64 sector = ClusterSector(cluster) + at / kSector;
        if (entries[at + 11] == 0x0F) {
          partSectors.push_back(sector);
          continue;
        }
        if (entries[at] == 0 || entries[at] == '.') continue;
        const Bytes data = ReadSectors(m_Image, ClusterSector(Cluster(entries, at)), 1);
        bool kept = sector != FirstSector();
        for (u64 part : partSectors) kept = kept && part != FirstSector();
        places[testsupport::NameInside(data)] = {sector != FirstSector(), kept};
        partSectors.clear();
      }
    }
    return places;
  }

 private:
  static u32 Cluster(const Bytes& entries, size_t at) { return (Le16(entries, at + 20) << 16) | Le16(entries, at + 26); }
  u64 ClusterSector(u32 cluster) const { return m_nDataStart + u64{cluster - 2} * m_nClusterSectors; }
  u32 Next(u32 cluster) const {
    const u64 byte = u64{m_nFatStart} * kSector + u64{cluster} * 4;
    return Le32(ReadSectors(m_Image, byte / kSector, 1), byte % kSector) & 0x0FFFFFFF;
  }

  fs::path m_Image;
  u32 m_nClusterSectors = 1;
  u32 m_nFatStart = 0;
  u64 m_nDataStart = 0;
  u32 m_nFolderCluster = 0;
};

enum class ScanKind { kQuick, kFull };

struct Case {
  u32 clusterSectors;
  ScanKind scan;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.clusterSectors << " sectors a cluster, " << (c.scan == ScanKind::kQuick ? "Quick" : "Full");
}

class FatDamagedFolder : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"mkfs.fat", "mcopy"})) ORVANE_SKIP_WITHOUT_TOOLS("mkfs.fat or mtools missing");
  }

  testsupport::ScratchDir scratch;
};

TEST_P(FatDamagedFolder, ListsEveryFileWhoseEntryCanBeRead) {
  const Case& c = GetParam();
  const testsupport::NamedFiles source =
      testsupport::WriteNamedFiles(scratch / "src" / "Many", "Scanned page %03d.tif", kFolderFiles);
  // Two more folders: their "." sectors tell the Full Scan where the file system
  // lies once the damaged folder's is gone.
  testsupport::WriteWholeFile(scratch / "src" / "README.TXT", std::string("beside the folder\n"));
  for (const char* folder : {"Docs", "Other"}) {
    fs::create_directories(scratch / "src" / folder);
    testsupport::WriteWholeFile(scratch / "src" / folder / "Note.txt", std::string(folder) + "\n");
  }
  const fs::path image = scratch / "fat32.img";
  ASSERT_EQ(testsupport::RunCommand("'" + testsupport::FixturePath("make_fat_folder_image.sh").string() + "' '" +
                                    (scratch / "src").string() + "' '" + image.string() + "' " +
                                    std::to_string(c.clusterSectors)),
            0);
  const FolderLayout layout(image);
  const std::map<std::string, EntryPlace> places = layout.Places();
  ASSERT_EQ(places.size(), static_cast<size_t>(kFolderFiles));
  std::set<std::string> expected;
  for (const auto& [name, place] : places) {
    if (place.listed) expected.insert(name);
  }
  ASSERT_LT(expected.size(), places.size());

  // One sector to a cluster: the emulated drive fails the sector. Four: a test
  // volume reads it as the drive does, as zeros, so the medium need not be read
  // whole.
  std::unique_ptr<testsupport::DiscInDrive> disc;
  std::unique_ptr<testsupport::TestImageVolume> plain;
  IVolumeIO* volume = nullptr;
  if (c.clusterSectors == 1) {
    disc = std::make_unique<testsupport::DiscInDrive>(image, std::vector<testsupport::BadSectors>{{layout.FirstSector(), 1}});
    ASSERT_TRUE(disc->IsOpen());
    volume = &disc->volume;
  } else {
    plain = std::make_unique<testsupport::TestImageVolume>(image);
    plain->ZeroSectors(layout.FirstSector(), 1);
    volume = plain.get();
  }

  KFatFileSystem reader;
  reader.SetVolume(volume);
  if (c.scan == ScanKind::kQuick) {
    ASSERT_EQ(reader.BuildFileList(1), 0);
  } else {
    ScanStats stats;
    if (plain) {
      fattest::RunFullScan(&reader, plain.get(), &stats);
    } else {
      kernel::ScanWholeMedium(volume, {&reader}, nullptr, 16);
    }
    ASSERT_EQ(reader.BuildFileList(0), 0);
  }
  KFileTree tree;
  ASSERT_EQ(reader.BuildTree(&tree), 0);

  std::set<std::string> listed;
  for (const auto& [name, shown] : testsupport::RecoverNamedFolder(tree.GetRoot(), "Many", source, scratch / "out")) {
    // A name whose first parts were lost is shown by its short entry.
    if (places.at(name).longNameKept) {
      EXPECT_EQ(shown, name);
    }
    listed.insert(name);
  }
  EXPECT_EQ(listed.size(), expected.size()) << "listed " << listed.size() << " of " << kFolderFiles;
  EXPECT_TRUE(listed == expected);
  // Nothing of the folder is left over under "Lost Files".
  EXPECT_TRUE(testsupport::FoldersNamed(tree.GetRoot(), "Lost Files").empty());
}

INSTANTIATE_TEST_SUITE_P(Media, FatDamagedFolder,
                         ::testing::Values(Case{1, ScanKind::kQuick}, Case{1, ScanKind::kFull},
                                           Case{4, ScanKind::kQuick}, Case{4, ScanKind::kFull}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return "ClusterOf" + std::to_string(info.param.clusterSectors) +
                                  (info.param.scan == ScanKind::kQuick ? "Quick" : "Full");
                         });

}  // namespace
