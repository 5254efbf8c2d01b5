// The Quick Scan over real media made by mkfs.fat and mtools: every file listed at
// its path and recovered byte for byte, deleted ones included; FAT16 and FAT12
// refused; the saved state restored into a new reader.
#include <gtest/gtest.h>

#include "Kernel/Fat/FatMedia.h"
#include "Kernel/Fat/FatTestSupport.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

using namespace fat;
using namespace fattest;

namespace {

class FatQuickScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!FatMedia::Get().Ready()) ORVANE_SKIP_WITHOUT_TOOLS(FatMedia::Get().Problem());
    volume = std::make_unique<TestImageVolume>(FatMedia::Get().Fat32(), 0, 0);
    ASSERT_TRUE(volume->IsOpen());
    fs.SetVolume(volume.get());
  }

  // Lists the medium and checks every file of the table against what was copied in.
  void ListAndRecoverEverything(KFatFileSystem* reader) {
    KFileTree tree;
    ASSERT_EQ(reader->BuildTree(&tree), 0);
    const auto paths = TreePaths(&tree);
    for (const FatMediaFile& file : FatMedia::Get().Files()) {
      // A deleted entry keeps its long name (its parts are marked deleted alike), so
      // removed files and folders show at their own paths.
      const std::string& shown = file.path;
      if (file.size == 0) {
        EXPECT_FALSE(paths.count(shown)) << "empty files get no tree node: " << shown;
        continue;
      }
      const auto it = paths.find(shown);
      ASSERT_NE(it, paths.end()) << shown;
      FileNode* node = it->second;
      EXPECT_EQ(node->size, static_cast<i64>(file.size)) << shown;
      EXPECT_EQ(node->status, file.state == FatMediaFile::kDeleted ? 2 : 1) << shown;
      // The removed fillers' clusters hold the fragmented file now.
      if (file.path.find("Filler 2") != std::string::npos || file.path.find("Filler 4") != std::string::npos) {
        continue;
      }
      int result = -1;
      const Bytes bytes = RecoverBytes(reader, node, scratch.path().string(), &result);
      EXPECT_EQ(result, 0) << shown;
      EXPECT_TRUE(bytes == FatMedia::Get().SourceBytes(file)) << "recovered bytes differ: " << shown;
    }
  }

  std::unique_ptr<TestImageVolume> volume;
  KFatFileSystem fs;
  testsupport::ScratchDir scratch;
};

}  // namespace

TEST_F(FatQuickScanTest, ListsAndRecoversEveryFile) {
  ASSERT_EQ(fs.BuildFileList(1), 0);
  EXPECT_STREQ(fs.GetNodeTable().GetAt(0)->name, "ORVANE32(FAT32)");
  EXPECT_EQ(fs.GetFat().GetType(), 11);
  EXPECT_TRUE(fs.GetFat().IsLoaded());
  ListAndRecoverEverything(&fs);

  // The fragmented file really lies in several runs.
  KFileTree tree;
  fs.BuildTree(&tree);
  FileNode* fragmented = TreePaths(&tree).at("/Fragments/Fragmented Picture.jpg");
  std::unique_ptr<IFileStream> stream(fs.OpenFile(fragmented));
  ASSERT_TRUE(stream);
  EXPECT_GE(dynamic_cast<KExtentFileStream&>(*stream).GetExtents().GetCount(), 3);
}

TEST_F(FatQuickScanTest, ReadsOnlyWhatItLists) {
  volume->sectorsRead = 0;
  ASSERT_EQ(fs.BuildFileList(1), 0);
  // Boot sector, one table copy, the root's label, and the directories' clusters.
  EXPECT_LT(volume->sectorsRead, 400u);
}

// Reads deliver 2048-byte sectors whatever size a drive's geometry states: over a
// volume that states 512 the reader lists and sifts nothing rather than read whole
// sectors into buffers sized by the stated size (the sanitized build checks it).
TEST_F(FatQuickScanTest, AVolumeStatingAnotherSectorSizeIsNotRead) {
  volume->geometryBytesPerSector = 512;
  KFatFileSystem reader;
  reader.SetVolume(volume.get());
  EXPECT_NE(reader.BuildFileList(1), 0);
  EXPECT_EQ(reader.GetNodeTable().GetCount(), 0);
  ScanStats stats{};
  std::vector<u8> chunk(16 * 2048);
  EXPECT_EQ(volume->ReadSectors(0, chunk.data(), 16), 0);
  reader.Begin_ScanFS();
  reader.ScanSectors(&stats, 0, chunk.data(), 16);
  reader.End_ScanFS();
  EXPECT_EQ(stats.counts[kStatFatFiles], 0u);
}

TEST_F(FatQuickScanTest, RefusesFat16AndFat12) {
  for (const auto& image : {FatMedia::Get().Fat16(), FatMedia::Get().Fat12()}) {
    TestImageVolume other(image, 0, 0);
    ASSERT_TRUE(other.IsOpen());
    KFatFileSystem reader;
    reader.SetVolume(&other);
    EXPECT_EQ(reader.BuildFileList(1), 87) << image;
    EXPECT_EQ(reader.GetNodeTable().GetCount(), 0);
  }
}

TEST_F(FatQuickScanTest, AFirstTableCopyWithALoopAndCrossLinksIsPassedOver) {
  // Copy 1 gets a loop among free clusters and a second way into the fragmented
  // file's chain; copy 2 stays as the tools wrote it.
  const u64 fat1 = 32;
  const auto put = [&](u32 cluster, u32 value) {
    volume->WriteBytes(fat1, cluster * 4, {static_cast<u8>(value), static_cast<u8>(value >> 8),
                                            static_cast<u8>(value >> 16), static_cast<u8>(value >> 24)});
  };
  put(5000, 5001);
  put(5001, 5000);
  put(5002, 16);
  ASSERT_EQ(fs.BuildFileList(1), 0);
  EXPECT_EQ(fs.GetFatEntry(5000), 0u);
  ListAndRecoverEverything(&fs);

  // With the same damage in both copies there is no table, and no listing.
  const u64 fat2 = fat1 + (fs.GetGeometry().fat2Start - fs.GetGeometry().fat1Start);
  volume->WriteBytes(fat2, 5000 * 4, volume->ReadBack(fat1, 3));
  EXPECT_EQ(fs.BuildFileList(1), 87);
}

TEST_F(FatQuickScanTest, TheSavedStateRestoresAReaderThatRecovers) {
  ASSERT_EQ(fs.BuildFileList(1), 0);
  testsupport::MemoryDataStream saved;
  ASSERT_EQ(fs.Save(&saved), 1);

  KFatFileSystem restored;
  testsupport::MemoryDataStream in(saved.Bytes());
  ASSERT_EQ(restored.Load(&in), 1);
  EXPECT_EQ(in.BytesRead(), saved.Bytes().size());
  EXPECT_EQ(restored.GetVolume(), nullptr);
  EXPECT_EQ(restored.GetNodeTable().GetCount(), fs.GetNodeTable().GetCount());
  EXPECT_EQ(restored.GetFat().GetByteCount(), fs.GetFat().GetByteCount());
  EXPECT_EQ(restored.GetGeometry().dataStart, fs.GetGeometry().dataStart);
  EXPECT_EQ(restored.GetNodeTable().GetAt(5)->owner, &restored);
  restored.SetVolume(volume.get());
  ListAndRecoverEverything(&restored);

  // Saving the restored reader gives the same bytes again.
  testsupport::MemoryDataStream again;
  ASSERT_EQ(restored.Save(&again), 1);
  EXPECT_TRUE(again.Bytes() == saved.Bytes());
}

TEST_F(FatQuickScanTest, AStateThatEndsEarlyOrStatesImpossibleCountsIsRefused) {
  ASSERT_EQ(fs.BuildFileList(1), 0);
  testsupport::MemoryDataStream saved;
  ASSERT_EQ(fs.Save(&saved), 1);
  const Bytes& whole = saved.Bytes();
  // No candidates and no records: the table's bytes follow 72 bytes of fields.
  const size_t tableAt = 72;
  const size_t table = fs.GetFat().GetByteCount();
  for (size_t cut : {size_t{0}, size_t{3}, size_t{20}, tableAt + 100, tableAt + table + 600,
                     tableAt + table + 1 + 520 + 4 + 519, whole.size() - 1}) {
    KFatFileSystem reader;
    testsupport::MemoryDataStream in(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
    EXPECT_EQ(reader.Load(&in), 0) << cut;
  }
  const auto withInt = [&](size_t at, u32 value) {
    Bytes b = whole;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<u8>(value >> (8 * i));
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
  } bad[] = {
      {"negative candidate count", withInt(0, 0xFFFFFFFF)},
      {"huge candidate count", withInt(0, 0x7FFFFFFF)},
      {"huge record count", withInt(4, 0x7FFFFFFF)},
      {"table larger than the stream", withInt(tableAt - 4, 0x7FFFFFFF)},
      {"21 long-name parts", withInt(tableAt + table + 1 + 520, 21)},
      {"negative long-name parts", withInt(tableAt + table + 1 + 520, 0xFFFFFFFF)},
  };
  for (const auto& c : bad) {
    KFatFileSystem reader;
    testsupport::MemoryDataStream in(c.bytes);
    EXPECT_EQ(reader.Load(&in), 0) << c.what;
  }
  // A save into a stream that takes less than the record reports it.
  testsupport::MemoryDataStream small;
  small.SetWriteLimit(100);
  EXPECT_EQ(fs.Save(&small), 0);
  EXPECT_EQ(fs.Save(nullptr), 0);
  KFatFileSystem reader;
  EXPECT_EQ(reader.Load(nullptr), 0);
}

TEST(FatFactory, MakesTheFatReaderForTypeTwo) {
  KFileSystemFactory factory;
  IFileSystem* reader = factory.CreateFileSystem(2);
  ASSERT_NE(reader, nullptr);
  EXPECT_NE(dynamic_cast<KFatFileSystem*>(reader), nullptr);
  EXPECT_EQ(factory.GetFileSystemType(reader), 2);
  EXPECT_EQ(factory.DestroyFileSystem(reader), 1);
}
