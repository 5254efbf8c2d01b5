// A damaged disc read by whole jobs, as the program reads it: the disc object's Quick
// Scan, or its Full Scan with Deep Scan from the sector pass through the rebuilding,
// over a genisoimage image in the emulated drive whose image file fails its reads over
// the damaged sectors (each failed read of the drive is one failed read of the file,
// logged with its sectors). Within one job no sector the drive refused is asked for
// again: each sector lies in at most one failed read of many sectors (a piece) and at
// most one failed read of its own (trimming). Each case also runs outside a job, where
// nothing is remembered, to show that its disc does make the readers come back to the
// refused sectors; the files found are the same either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "Kernel/Volume/ReadJob.h"
#include "Kernel/support/NamedFiles.h"
#include "platform/Device/Emulated/FailingImageReads.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::BadSectors;
constexpr u32 kSector = 2048;

// Whether every sector lies in at most one failed read of many sectors and at most one
// of its own; the first sector that does not, when one does not.
std::optional<u64> SectorAskedAgain(const std::vector<BadSectors>& failedReads) {
  std::map<u64, int> inPieces, alone;
  for (const BadSectors& read : failedReads) {
    for (u64 s = read.first; s < read.first + read.count; ++s) {
      if (++(read.count == 1 ? alone : inPieces)[s] > 1) return s;
    }
  }
  return std::nullopt;
}

void CollectFiles(const TreeNode* folder, const std::string& prefix, std::vector<std::string>* files) {
  for (const TreeNode* c = folder->firstChild; c; c = c->nextSibling) {
    const std::string path = prefix + c->node->name;
    if (c->node->attributes & kNodeAttrDirectory) {
      CollectFiles(c, path + "/", files);
    } else {
      files->push_back(path + " " + std::to_string(c->node->size));
    }
  }
}

struct JobFigures {
  u64 failedInPass = 0;     // the Full Scan's sector pass; every failed read of a Quick Scan
  u64 failedAfterPass = 0;  // the Full Scan's rebuilding and listing
  u64 remembered = 0;
  std::optional<u64> askedAgain;
  std::vector<std::string> files;
};

enum class Scan { kQuick, kFull };

// One scan of image in drive 0 with the sectors bad failing in the image file, as one
// job or outside every job.
JobFigures RunScan(const fs::path& image, const std::vector<BadSectors>& bad, Scan scan, bool asOneJob) {
  JobFigures figures;
  const testsupport::EmptiedRegistry registry;
  const testsupport::FailingImageReads failing(image, bad);
  testsupport::DiscInDrive drive(image, {});
  EXPECT_TRUE(drive.IsOpen());
  KCdVolume& volume = drive.volume;
  KFileSystemFactory factory;
  IFileSystem* disc = factory.CreateFileSystem(kFileSystemOpticalDisc);
  std::optional<KReadJobScope> job;
  if (asOneJob) job.emplace();
  disc->SetVolume(&volume);
  if (scan == Scan::kQuick) {
    EXPECT_EQ(disc->BuildFileList(-1), 0);
    figures.failedInPass = volume.GetReadCounts().failed;
  } else {
    const std::vector<IFileSystem*> readers{disc};
    kernel::BeginSectorPass(&volume, readers);
    const u64 sectors = fs::file_size(image) / kSector;
    std::vector<u8> chunk(kernel::kOpticalChunkSectors * kSector);
    kernel::RunSectorPass(&volume, readers, sectors, kernel::kOpticalChunkSectors, chunk.data(), nullptr);
    figures.failedInPass = volume.GetReadCounts().failed;
    kernel::EndSectorPass(readers, nullptr);
    EXPECT_EQ(disc->BuildFileList(0), 0);
    figures.failedAfterPass = volume.GetReadCounts().failed - figures.failedInPass;
  }
  KFileTree tree;
  EXPECT_EQ(disc->BuildTree(&tree), 0);
  CollectFiles(tree.GetRoot(), "", &figures.files);
  std::sort(figures.files.begin(), figures.files.end());
  figures.remembered = volume.GetReadCounts().remembered;
  figures.askedAgain = SectorAskedAgain(failing.FailedReads());
  factory.DestroyAll();
  return figures;
}

void Print(const char* what, const JobFigures& f) {
  std::printf("%-34s failed reads %" PRIu64 " in the pass + %" PRIu64 " after it, %" PRIu64
              " sectors remembered, %zu files\n",
              what, f.failedInPass, f.failedAfterPass, f.remembered, f.files.size());
}

class DiscRefusedSectorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"genisoimage", "ffmpeg", "isoinfo"}))
      ORVANE_SKIP_WITHOUT_TOOLS("needs genisoimage, isoinfo and ffmpeg");
  }

  fs::path MakeIso(const std::string& options) {
    const fs::path image = scratch / "disc.iso";
    EXPECT_EQ(testsupport::RunCommand("genisoimage -quiet " + options + " -o '" + image.string() + "' '" +
                                      (scratch / "src").string() + "' >/dev/null 2>&1"),
              0);
    return image;
  }

  // The first sector of the image that opens with the first sector of file.
  static u64 SectorOfFile(const fs::path& image, const fs::path& file) {
    const std::vector<u8> disc = testsupport::ReadWholeFile(image);
    const std::vector<u8> bytes = testsupport::ReadWholeFile(file);
    for (size_t at = 0; at + kSector <= disc.size(); at += kSector) {
      if (std::equal(bytes.begin(), bytes.begin() + kSector, disc.begin() + static_cast<std::ptrdiff_t>(at)))
        return at / kSector;
    }
    ADD_FAILURE() << file << " is not on the image";
    return 0;
  }

  testsupport::ScratchDir scratch;
};

// A recogniser walking an MP3 reads ahead into the damaged area inside it; the pass
// comes to the same sectors later. Only the first to meet them pays for them.
TEST_F(DiscRefusedSectorsTest, ADeepScanPaysForADamagedAreaOnce) {
  fs::create_directories(scratch / "src");
  const fs::path mp3 = scratch / "src" / "song.mp3";
  ASSERT_EQ(testsupport::RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=40 -ac 1 -c:a libmp3lame "
                                    "-b:a 128k -write_xing 0 -id3v2_version 0 -fflags +bitexact '" +
                                    mp3.string() + "'"),
            0);
  testsupport::WriteNamedFiles(scratch / "src", "note%03d.txt", 20);
  const fs::path image = MakeIso("-J");
  const u64 damaged = SectorOfFile(image, mp3) + 100;
  ASSERT_GT(fs::file_size(mp3) / kSector, 100u + 64u + 16u);

  KRawScanMgr::SetPluginFolder(testsupport::BinDir().string());
  {
    KRawScanMgr types;
    ASSERT_GT(types.GetTypeCount(), 0);
    const JobFigures outside = RunScan(image, {{damaged, 64}}, Scan::kFull, false);
    const JobFigures job = RunScan(image, {{damaged, 64}}, Scan::kFull, true);
    Print("Deep Scan over the MP3, no job", outside);
    Print("Deep Scan over the MP3, one job", job);
    EXPECT_TRUE(outside.askedAgain.has_value()) << "the readers never came back to the damaged area";
    EXPECT_EQ(job.askedAgain, std::nullopt) << "sector " << job.askedAgain.value_or(0) << " was asked again";
    EXPECT_LT(job.failedInPass + job.failedAfterPass, outside.failedInPass + outside.failedAfterPass);
    EXPECT_GT(job.remembered, 0u);
    EXPECT_EQ(job.files, outside.files);
  }
  KRawScanMgr::SetPluginFolder("");
}

// Every directory but the two roots unreadable: the pass fails on them, and the
// rebuilding, which reads the folders their parents name, asks the drive for none of
// them again.
TEST_F(DiscRefusedSectorsTest, TheRebuildingAsksForNoSectorThePassFoundUnreadable) {
  testsupport::WriteNamedFiles(scratch / "src", "root%03d.txt", 5);
  for (const char* folder : {"A", "B", "B/C", "B/C/D"}) {
    testsupport::WriteNamedFiles(scratch / "src" / folder, "file%03d.txt", 12);
  }
  const fs::path image = MakeIso("-J");
  // isoinfo lists each folder with its extent: "d--------- ... [    23 02]  NAME".
  std::vector<BadSectors> bad;
  for (const char* tree : {"", "-J"}) {
    const std::string listing = scratch / (std::string("listing") + tree);
    ASSERT_EQ(testsupport::RunCommand(std::string("isoinfo ") + tree + " -l -i '" + image.string() + "' > '" +
                                      listing + "'"),
              0);
    const std::vector<u8> text = testsupport::ReadWholeFile(listing);
    std::string line;
    for (u8 c : text) {
      if (c != '\n') {
        line += static_cast<char>(c);
        continue;
      }
      unsigned extent = 0;
      const size_t open = line.find('[');
      const bool folder = line.rfind("d", 0) == 0 && line.find("]  . ") == std::string::npos &&
                          line.find("]  .. ") == std::string::npos && line.back() != '.';
      if (folder && open != std::string::npos && std::sscanf(line.c_str() + open + 1, "%u", &extent) == 1)
        bad.push_back({extent, 1});
      line.clear();
    }
  }
  ASSERT_EQ(bad.size(), 8u);  // four folders, in each hierarchy
  std::sort(bad.begin(), bad.end(), [](const BadSectors& a, const BadSectors& b) { return a.first < b.first; });

  const JobFigures outside = RunScan(image, bad, Scan::kFull, false);
  const JobFigures job = RunScan(image, bad, Scan::kFull, true);
  Print("unreadable folders, no job", outside);
  Print("unreadable folders, one job", job);
  EXPECT_GT(outside.failedAfterPass, 0u) << "the rebuilding read no unreadable folder again";
  EXPECT_EQ(job.failedAfterPass, 0u);
  EXPECT_EQ(job.failedInPass, outside.failedInPass);
  EXPECT_EQ(job.askedAgain, std::nullopt) << "sector " << job.askedAgain.value_or(0) << " was asked again";
  // The Joliet root lies between the unreadable folders of both hierarchies, inside the
  // pass's chunk: trimming gave it up with them, and within the job it stays given up.
  // The ISO9660 root lists every file of the disc's root either way.
  EXPECT_TRUE(std::includes(outside.files.begin(), outside.files.end(), job.files.begin(), job.files.end()));
  const auto isoRootFiles = std::count_if(job.files.begin(), job.files.end(), [](const std::string& path) {
    return path.find("/$Root1/ROOT") != std::string::npos;
  });
  EXPECT_EQ(isoRootFiles, 5);
}

// A wholly unreadable disc: one reader after another asks for the volume descriptors;
// only the first pays.
TEST_F(DiscRefusedSectorsTest, AQuickScanOfAnUnreadableDiscAsksForEachSectorOnce) {
  testsupport::WriteNamedFiles(scratch / "src", "file%03d.txt", 10);
  const fs::path image = MakeIso("-J");
  const std::vector<BadSectors> everything{{0, fs::file_size(image) / kSector}};
  const JobFigures outside = RunScan(image, everything, Scan::kQuick, false);
  const JobFigures job = RunScan(image, everything, Scan::kQuick, true);
  Print("wholly unreadable, no job", outside);
  Print("wholly unreadable, one job", job);
  EXPECT_TRUE(outside.askedAgain.has_value());
  EXPECT_EQ(job.askedAgain, std::nullopt) << "sector " << job.askedAgain.value_or(0) << " was asked again";
  EXPECT_LT(job.failedInPass, outside.failedInPass);
  EXPECT_EQ(job.files, outside.files);
}

}  // namespace
