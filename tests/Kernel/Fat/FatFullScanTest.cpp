// The Full Scan over media made by mkfs.fat and mtools, as found and as damaged: the
// file system placed further into the medium, its boot sectors, root directory or
// tables wiped. What is still found is recovered byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "Kernel/Fat/FatMedia.h"
#include "Kernel/Fat/FatTestSupport.h"
#include "support/TestSupport.h"

using namespace fat;
using namespace fattest;

namespace {

// Where mkfs.fat put things on the 140 MB medium: 32 reserved sectors, two tables
// of 140 sectors, the root directory in cluster 2 at sector 312.
constexpr u64 kFat1 = 32;
constexpr u64 kFatSectors = 140;
constexpr u64 kDataStart = 312;

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string WithoutTopFolder(const std::string& path) { return path.substr(path.find('/', 1)); }

class FatFullScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FatMedia::Get().Ready()) ORVANE_SKIP_WITHOUT_TOOLS(FatMedia::Get().Problem());
  }

  void Open(u64 lead = 0, u64 tail = 0) {
    volume = std::make_unique<TestImageVolume>(FatMedia::Get().Fat32(), lead, tail);
    ASSERT_TRUE(volume->IsOpen());
    fs.SetVolume(volume.get());
  }

  void ScanAndList() {
    RunFullScan(&fs, volume.get(), &stats);
    ASSERT_FALSE(fs.GetCandidates().empty());
    ASSERT_EQ(fs.BuildFileList(0), 0);
    tree = std::make_unique<KFileTree>();
    ASSERT_EQ(fs.BuildTree(tree.get()), 0);
    paths = TreePaths(tree.get());
  }

  // The one path in the tree that ends with the file's name, or "".
  std::string Found(const FatMediaFile& file) {
    std::string found;
    const std::string name = "/" + BaseName(file.path);
    for (const auto& [path, node] : paths) {
      if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0) {
        EXPECT_TRUE(found.empty()) << "twice: " << path;
        found = path;
      }
    }
    return found;
  }

  // Recovers the file at path and tells whether its bytes are the ones copied in.
  bool RecoversIntact(const std::string& path, const FatMediaFile& file) {
    int result = -1;
    const Bytes bytes = RecoverBytes(&fs, paths.at(path), scratch.path().string(), &result);
    EXPECT_EQ(result, 0) << path;
    return bytes == FatMedia::Get().SourceBytes(file);
  }

  // A folder's clusters after its first are listed on their own when no table
  // chains them; a long name whose parts lie on both sides of such a boundary then
  // keeps only the parts after it. Of the 40 entries of "Many Entries", a name or
  // two may be cut so.
  static bool InManyEntries(const FatMediaFile& file) { return file.path.rfind("/Many Entries/", 0) == 0; }

  static bool Overwritten(const FatMediaFile& file) {
    return file.path.find("Filler 2") != std::string::npos || file.path.find("Filler 4") != std::string::npos;
  }

  std::unique_ptr<TestImageVolume> volume;
  KFatFileSystem fs;
  ScanStats stats;
  std::unique_ptr<KFileTree> tree;
  std::map<std::string, FileNode*> paths;
  testsupport::ScratchDir scratch;
};

}  // namespace

TEST_F(FatFullScanTest, FindsTheFileSystemAndRecoversEveryFile) {
  Open();
  ScanAndList();
  ASSERT_EQ(fs.GetCandidates().size(), 1u);
  const FatFsInfo& best = fs.GetCandidates()[0];
  EXPECT_EQ(best.startSector, 0u);
  EXPECT_EQ(best.dataStart, kDataStart);
  EXPECT_EQ(best.label, "ORVANE32");
  EXPECT_EQ(stats.counts[0], 1u);  // the backup would run off the medium
  EXPECT_EQ(stats.counts[1], best.dotDirectoryCount);
  EXPECT_STREQ(fs.GetNodeTable().GetAt(0)->name, "FAT32 file system");
  for (const FatMediaFile& file : FatMedia::Get().Files()) {
    if (file.size == 0) continue;
    ASSERT_TRUE(paths.count(file.path)) << file.path;
    EXPECT_EQ(paths.at(file.path)->status, file.state == FatMediaFile::kDeleted ? 2 : 1) << file.path;
    if (!Overwritten(file)) {
      EXPECT_TRUE(RecoversIntact(file.path, file)) << file.path;
    }
  }
}

// Sectors of zeros match nothing, so feeding only the stretches that hold data
// gives what a pass over every sector gives.
TEST_F(FatFullScanTest, APassOverEverySectorFindsTheSame) {
  Open();
  KFatFileSystem everySector;
  everySector.SetVolume(volume.get());
  ScanStats all;
  RunFullScan(&everySector, volume.get(), &all, true);
  RunFullScan(&fs, volume.get(), &stats);
  EXPECT_EQ(0, std::memcmp(&all, &stats, sizeof(ScanStats)));
  ASSERT_EQ(everySector.GetCandidates().size(), fs.GetCandidates().size());
  for (size_t i = 0; i < fs.GetCandidates().size(); ++i) {
    u8 a[212];
    u8 b[212];
    EncodeFatFsInfo(everySector.GetCandidates()[i], a);
    EncodeFatFsInfo(fs.GetCandidates()[i], b);
    EXPECT_EQ(0, std::memcmp(a, b, 212)) << i;
  }
  ASSERT_EQ(everySector.GetDirSectorRecords().size(), fs.GetDirSectorRecords().size());
  for (size_t i = 0; i < fs.GetDirSectorRecords().size(); ++i) {
    EXPECT_EQ(everySector.GetDirSectorRecords()[i].sector, fs.GetDirSectorRecords()[i].sector);
  }
}

TEST_F(FatFullScanTest, AFileSystemFurtherIntoTheMedium) {
  Open(100, 50);
  fs.Begin_ScanFS();
  for (u32 sector : {100u, 106u}) {
    const Bytes boot = volume->ReadBack(sector, 1);
    fs.ScanSectors(&stats, sector, boot.data(), 1);
  }
  // The boot sector, the same bytes read as a backup 6 sectors in, and the backup.
  ASSERT_EQ(fs.GetCandidates().size(), 3u);
  EXPECT_EQ(fs.GetCandidates()[0].startSector, 100u);
  EXPECT_EQ(fs.GetCandidates()[1].startSector, 94u);
  EXPECT_EQ(fs.GetCandidates()[2].startSector, 106u);

  ScanAndList();
  EXPECT_EQ(fs.GetCandidates()[0].startSector, 100u);
  EXPECT_EQ(fs.GetCandidates()[0].dataStart, 100 + kDataStart);
  for (const FatMediaFile& file : FatMedia::Get().Files()) {
    if (file.size == 0 || Overwritten(file)) continue;
    ASSERT_TRUE(paths.count(file.path)) << file.path;
    EXPECT_TRUE(RecoversIntact(file.path, file)) << file.path;
  }
}

// Without boot sectors the file system is rebuilt from its "." directories alone:
// the data area is found, but not the tables, and not where the root lies.
TEST_F(FatFullScanTest, WithoutBootSectorsTheFileSystemIsRebuilt) {
  Open();
  volume->ZeroSectors(0, 1);
  volume->ZeroSectors(6, 1);
  ScanAndList();
  const FatFsInfo& best = fs.GetCandidates()[0];
  EXPECT_EQ(best.dataStart, kDataStart);
  EXPECT_EQ(best.sectorsPerCluster, 1);
  EXPECT_EQ(best.sectorsPerFat, 0u);
  EXPECT_EQ(best.rootStart, kNoSector);
  // More than two folders name the root as parent, and the entries end early on
  // the medium: it is taken for FAT12, whose root lies before the data area.
  EXPECT_EQ(best.type, 1u);
  EXPECT_GT(best.rootChildren, 2u);
  EXPECT_FALSE(fs.GetFat().IsLoaded());

  // The root directory's cluster, reached by no "." chain, becomes a folder of
  // "Lost Files", and the tree below it is whole.
  int intact = 0;
  int manyFound = 0;
  for (const FatMediaFile& file : FatMedia::Get().Files()) {
    if (file.size == 0) continue;
    const std::string found = Found(file);
    if (InManyEntries(file)) {
      if (found.empty()) continue;
      ++manyFound;
    } else {
      ASSERT_FALSE(found.empty()) << file.path;
      EXPECT_EQ(found, "/Lost Files/$Root00001" + file.path);
    }
    if (Overwritten(file)) continue;
    // Without a table every file is read as one run from its first cluster.
    const bool same = RecoversIntact(found, file);
    EXPECT_EQ(same, file.state != FatMediaFile::kFragmented) << file.path;
    intact += same;
  }
  EXPECT_GE(manyFound, 38);
  EXPECT_GT(intact, 45);
  // The folder's clusters after its first one become folders of their own.
  EXPECT_TRUE(paths.count("/Lost Files/$Root00002"));
}

TEST_F(FatFullScanTest, WithoutTheRootDirectoryItsFoldersGoToLostFiles) {
  Open();
  volume->ZeroSectors(kDataStart, 1);
  ScanAndList();
  EXPECT_EQ(fs.GetCandidates()[0].startSector, 0u);
  EXPECT_TRUE(fs.GetFat().IsLoaded());
  for (const FatMediaFile& file : FatMedia::Get().Files()) {
    if (file.size == 0) continue;
    const std::string found = Found(file);
    if (std::count(file.path.begin(), file.path.end(), '/') == 1) {
      EXPECT_TRUE(found.empty()) << "only the root held it: " << file.path;
      continue;
    }
    ASSERT_FALSE(found.empty()) << file.path;
    // The folder the root named is invented under "Lost Files"; below it all is kept.
    EXPECT_EQ(found.rfind("/Lost Files/$Dir", 0), 0u) << found;
    EXPECT_EQ(found.substr(found.find('/', 12)), WithoutTopFolder(file.path)) << found;
    if (!Overwritten(file)) {
      EXPECT_TRUE(RecoversIntact(found, file)) << file.path;
    }
  }
}

TEST_F(FatFullScanTest, WithoutTablesFilesAreReadAsOneRun) {
  Open();
  volume->ZeroSectors(kFat1, 2 * kFatSectors);
  ScanAndList();
  EXPECT_EQ(fs.GetCandidates()[0].startSector, 0u);
  EXPECT_FALSE(fs.GetFat().IsLoaded());
  int manyFound = 0;
  for (const FatMediaFile& file : FatMedia::Get().Files()) {
    if (file.size == 0) continue;
    const std::string found = Found(file);
    if (InManyEntries(file)) {
      if (found.empty()) continue;
      ++manyFound;
    } else {
      ASSERT_FALSE(found.empty()) << file.path;
      EXPECT_EQ(found, file.path);
    }
    if (Overwritten(file)) continue;
    EXPECT_EQ(RecoversIntact(found, file), file.state != FatMediaFile::kFragmented) << file.path;
  }
  EXPECT_GE(manyFound, 38);
  EXPECT_TRUE(paths.count("/Lost Files/$Root00002"));
}
