// A folder of 160 files whose identifier descriptors span several sectors, on a UDF
// image made by genisoimage, read through the emulated drive with one sector of the
// folder's descriptors unreadable (a ddrescue mapfile beside the image). The Quick
// Scan lists every file whose descriptor begins in a readable sector, in that folder
// under its name; the Full Scan does so too, and what it cannot place there (the
// files named in the lost sector, or every file when the folder's first sector is
// lost and the folder is not found) it keeps under "Lost Files". Every file is written
// out and compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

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

constexpr int kFolderFiles = 160;
constexpr u32 kSector = 2048;

u32 Le16(const Bytes& b, size_t at) { return b[at] | (b[at + 1] << 8); }

// An identifier descriptor as ECMA-167 lays it out, read from the image.
struct RawFid {
  size_t offset;  // in the image
  size_t length;
  bool parent;
  std::string name;  // 8-bit compressed identifiers only, as genisoimage writes ASCII
};

// The descriptors of the directory whose data starts at sector, in order, up to the
// first that is not one (tag identifier 257).
std::vector<RawFid> DescriptorsFrom(const Bytes& image, u64 sector) {
  std::vector<RawFid> fids;
  for (size_t at = sector * kSector; at + 38 <= image.size() && Le16(image, at) == 257;) {
    const u32 identifierLength = image[at + 19];
    const u32 implementationUse = Le16(image, at + 36);
    const size_t identifier = at + 38 + implementationUse;
    RawFid fid{at, (38 + implementationUse + identifierLength + 3) & ~size_t{3}, (image[at + 18] & 0x08) != 0, {}};
    if (identifierLength > 1 && image[identifier] == 8)
      fid.name.assign(image.begin() + static_cast<std::ptrdiff_t>(identifier + 1),
                      image.begin() + static_cast<std::ptrdiff_t>(identifier + identifierLength));
    fids.push_back(fid);
    at += fid.length;
  }
  return fids;
}

// The first sector of the folder's descriptors: it opens with the parent entry, and
// the descriptor after it names the first of the files.
u64 FolderStart(const Bytes& image) {
  for (u64 s = 0; s < image.size() / kSector; ++s) {
    if (Le16(image, s * kSector) != 257) continue;
    const std::vector<RawFid> fids = DescriptorsFrom(image, s);
    if (fids.size() > 1 && fids[0].parent && fids[1].name == "Scanned page 000.tif") return s;
  }
  return 0;
}

enum class ScanKind { kQuick, kFull };

struct Case {
  u32 lostSector;  // of the folder's descriptors
  ScanKind scan;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "sector " << c.lostSector << (c.scan == ScanKind::kQuick ? " Quick" : " Full");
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
  std::set<std::string> inFolder;
  for (const RawFid& fid : DescriptorsFrom(bytes, first)) {
    const bool readable = fid.offset / kSector != lost && (fid.offset + fid.length - 1) / kSector != lost;
    if (!fid.parent && readable) inFolder.insert(fid.name);
  }
  ASSERT_EQ(DescriptorsFrom(bytes, first).size(), kFolderFiles + 1u);
  ASSERT_GT(DescriptorsFrom(bytes, first).back().offset / kSector, lost) << "the folder must go on after it";
  ASSERT_LT(inFolder.size(), static_cast<size_t>(kFolderFiles));

  testsupport::DiscInDrive disc(image, {{lost, 1}});
  ASSERT_TRUE(disc.IsOpen());
  IFileSystem* reader = factory.CreateFileSystem(kFileSystemUdf);
  ASSERT_NE(reader, nullptr);
  if (c.scan == ScanKind::kQuick) {
    reader->SetVolume(&disc.volume);
    ASSERT_EQ(reader->BuildFileList(1), 0);
  } else {
    kernel::ScanWholeMedium(&disc.volume, {reader}, nullptr, 16);
    ASSERT_EQ(reader->BuildFileList(0), 0);
  }
  ASSERT_EQ(reader->BuildTree(&tree), 0);

  std::set<std::string> listed;
  for (const auto& [name, shown] : testsupport::RecoverNamedFolder(tree.GetRoot(), "Many", source, scratch / "out")) {
    EXPECT_EQ(shown, name);
    listed.insert(name);
  }
  // The Full Scan finds no folder whose first sector is lost: its files go to
  // "Lost Files" with the rest.
  const bool folderFound = c.scan == ScanKind::kQuick || c.lostSector > 0;
  EXPECT_EQ(listed.size(), folderFound ? inFolder.size() : 0u) << "listed " << listed.size() << " of " << kFolderFiles;
  if (folderFound) {
    EXPECT_TRUE(listed == inFolder);
  }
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
                                           Case{1, ScanKind::kQuick}, Case{1, ScanKind::kFull}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.lostSector == 0 ? "FirstSector" : "SecondSector") +
                                  (info.param.scan == ScanKind::kQuick ? "Quick" : "Full");
                         });

}  // namespace
