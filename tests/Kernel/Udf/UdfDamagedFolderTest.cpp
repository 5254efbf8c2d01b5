// A folder of 160 files whose identifier descriptors run on across several sectors
// (genisoimage lets a descriptor straddle two), on a UDF image made by genisoimage and
// read through the emulated drive with the folder's first or second sector of
// descriptors unreadable (a ddrescue mapfile beside the image). Both scans list every
// file whose descriptor lies wholly in readable sectors in that folder, under its
// name; the Full Scan, which finds the folder by the extent its entry records when
// the first sector is lost, keeps the files named in the lost sector under "Lost
// Files", and nothing else there. Every file is written out and compared byte for
// byte with its source.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "Kernel/support/NamedFiles.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;
using udftest::DescriptorsFrom;
using udftest::RawFid;

constexpr int kFolderFiles = 160;
constexpr u32 kSector = 2048;

// The first sector of the folder's descriptors: it opens with the parent entry, and
// the descriptor after it names the first of the files.
u64 FolderStart(const Bytes& image) {
  for (u64 s = 0; s < image.size() / kSector; ++s) {
    if (ReadLe16(image.data() + s * kSector) != 257) continue;
    const std::vector<RawFid> fids = DescriptorsFrom(image, s);
    if (fids.size() > 1 && fids[0].parent && fids[1].name == "Scanned page 000.tif") return s;
  }
  return 0;
}

enum class ScanKind { kQuick, kFull };

struct Case {
  u32 lostSector;  // of the folder's descriptors
  ScanKind scan;
  u32 chunkSectors = 16;  // of the Full Scan's pass: 1 sieves every sector without its successor
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "sector " << c.lostSector << (c.scan == ScanKind::kQuick ? " Quick" : " Full");
  if (c.scan == ScanKind::kFull) *out << " chunk " << c.chunkSectors;
}

class UdfDamagedFolder : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"genisoimage"})) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage missing");
  }

  testsupport::EmptiedRegistry registry;
  testsupport::ScratchDir scratch;
  KFileSystemFactory factory;
  KFileTree tree;
};

TEST_P(UdfDamagedFolder, ListsEveryFileWhoseDescriptorCanBeRead) {
  const Case& c = GetParam();
  const testsupport::NamedFiles source =
      testsupport::WriteNamedFiles(scratch / "src" / "Many", "Scanned page %03d.tif", kFolderFiles);
  testsupport::WriteWholeFile(scratch / "src" / "README.TXT", std::string("beside the folder\n"));
  const fs::path image = scratch / "disc.iso";
  ASSERT_TRUE(udftest::MakeGenisoImage(scratch / "src", image));

  // The files whose descriptors lie in the lost sector, wholly or in part, are gone
  // from the folder.
  const Bytes bytes = testsupport::ReadWholeFile(image);
  const u64 first = FolderStart(bytes);
  ASSERT_NE(first, 0u);
  const u64 lost = first + c.lostSector;
  const std::set<std::string> inFolder = udftest::NamesOutside(DescriptorsFrom(bytes, first), {lost});
  ASSERT_EQ(DescriptorsFrom(bytes, first).size(), kFolderFiles + 1u);
  ASSERT_GT(DescriptorsFrom(bytes, first).back().offset / kSector, lost) << "the folder must go on after it";
  ASSERT_LT(inFolder.size(), static_cast<size_t>(kFolderFiles));
  // Only the first sector opens with a descriptor; every later one opens inside one.
  for (u64 s = first + 1; s <= DescriptorsFrom(bytes, first).back().offset / kSector; ++s)
    ASSERT_NE(ReadLe16(bytes.data() + s * kSector), 257u) << "sector " << s - first << " of the folder";

  testsupport::DiscInDrive disc(image, {{lost, 1}});
  ASSERT_TRUE(disc.IsOpen());
  IFileSystem* reader = factory.CreateFileSystem(kFileSystemUdf);
  ASSERT_NE(reader, nullptr);
  if (c.scan == ScanKind::kQuick) {
    reader->SetVolume(&disc.volume);
    ASSERT_EQ(reader->BuildFileList(1), 0);
  } else {
    kernel::ScanWholeMedium(&disc.volume, {reader}, nullptr, c.chunkSectors);
    ASSERT_EQ(reader->BuildFileList(0), 0);
  }
  ASSERT_EQ(reader->BuildTree(&tree), 0);

  std::set<std::string> listed;
  for (const auto& [name, shown] : testsupport::RecoverNamedFolder(tree.GetRoot(), "Many", source, scratch / "out")) {
    EXPECT_EQ(shown, name);
    listed.insert(name);
  }
  EXPECT_EQ(listed.size(), inFolder.size()) << "listed " << listed.size() << " of " << kFolderFiles;
  EXPECT_TRUE(listed == inFolder);
  if (c.scan == ScanKind::kQuick) return;

  // Every file's entry is still on the disc: the Full Scan keeps them all.
  const auto lostFiles = testsupport::FoldersNamed(tree.GetRoot(), "Lost Files");
  ASSERT_EQ(lostFiles.size(), 1u);
  std::vector<std::string> strangers;
  for (const auto& [name, shown] : testsupport::RecoverNamedFiles(lostFiles[0], source, scratch / "out", &strangers))
    EXPECT_TRUE(listed.insert(name).second) << name << " is listed in the folder and under Lost Files";
  EXPECT_EQ(listed.size(), static_cast<size_t>(kFolderFiles));
  // Besides them nothing: the folder's own entry is no file.
  EXPECT_EQ(strangers, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Images, UdfDamagedFolder,
                         ::testing::Values(Case{0, ScanKind::kQuick}, Case{0, ScanKind::kFull},
                                           Case{0, ScanKind::kFull, 1}, Case{1, ScanKind::kQuick},
                                           Case{1, ScanKind::kFull}),
                         [](const testing::TestParamInfo<Case>& info) {
                           const Case& c = info.param;
                           return std::string(c.lostSector == 0 ? "FirstSector" : "SecondSector") +
                                  (c.scan == ScanKind::kQuick ? "Quick" : "Full") +
                                  (c.scan == ScanKind::kFull && c.chunkSectors == 1 ? "SectorBySector" : "");
                         });

}  // namespace
