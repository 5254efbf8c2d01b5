// A disc image holding files of 4 GiB or more, as the program meets it: the image in
// the emulated drive, the disc object's Quick Scan or Full Scan, every file of the
// tree listed with its size, and every file of at least 4 GiB written out through its
// reader into a folder, timed, so that its bytes can be checked against its source.
//
//   large_file_save_bench IMAGE OUTDIR quick|full [list]
//
// With "list" nothing is written. Prints "path size" per file of the tree, the scan's
// seconds, then per file written its seconds and MB/s.
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/support/EmulatedDrive.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr u32 kSector = 2048;
constexpr i64 kLarge = i64{1} << 32;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct ShownFile {
  std::string path;
  FileNode* node;
};

std::vector<ShownFile> Files(const KFileTree& tree) {
  std::vector<ShownFile> files;
  std::function<void(const TreeNode*, const std::string&)> walk = [&](const TreeNode* folder, const std::string& at) {
    for (const TreeNode* c = KFileTree::FirstChild(folder); c; c = KFileTree::NextSibling(c)) {
      const std::string path = at + "/" + c->node->name;
      if (c->node->IsDirectory() || KFileTree::FirstChild(c)) walk(c, path);
      else files.push_back({path, c->node});
    }
  };
  if (tree.GetRoot()) walk(tree.GetRoot(), "");
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[3], "quick") != 0 && std::strcmp(argv[3], "full") != 0)) {
    std::fprintf(stderr, "usage: %s IMAGE OUTDIR quick|full [list]\n", argv[0]);
    return 2;
  }
  const std::string image = argv[1];
  const fs::path out = argv[2];
  const bool full = std::strcmp(argv[3], "full") == 0;
  const bool write = argc < 5 || std::strcmp(argv[4], "list") != 0;

  const testsupport::EmulatedDrive drive(0, image);
  DeviceRecord record = testsupport::OpticalDriveRecord(fs::file_size(image) / kSector);
  KCdVolume volume;
  if (volume.Open(&record, 0) != 1) {
    std::fprintf(stderr, "the drive over %s cannot be opened\n", image.c_str());
    return 1;
  }
  KFileSystemFactory factory;
  IFileSystem* disc = factory.CreateFileSystem(kFileSystemOpticalDisc);
  disc->SetVolume(&volume);
  const auto start = Clock::now();
  if (full) {
    kernel::ScanWholeMedium(&volume, {disc});
    disc->BuildFileList(0);
  } else {
    disc->BuildFileList(-1);
  }
  KFileTree tree;
  disc->BuildTree(&tree);
  std::printf("%s Scan: %.3f s\n", full ? "Full" : "Quick", Seconds(Clock::now() - start));
  const std::vector<ShownFile> files = Files(tree);
  for (const ShownFile& f : files) std::printf("  %s %" PRId64 "\n", f.path.c_str(), f.node->size);

  if (write) {
    fs::create_directories(out);
    int n = 0;
    for (const ShownFile& f : files) {
      if (f.node->size < kLarge) continue;
      std::string path = BuildDestinationPath(out.string(), (std::to_string(++n) + "-" + f.node->name).c_str());
      const auto began = Clock::now();
      const int result = f.node->owner->RecoverFile(f.node, &path);
      const double seconds = Seconds(Clock::now() - began);
      std::printf("saved %s -> %s: result %d, %.3f s, %.1f MB/s\n", f.path.c_str(), path.c_str(), result, seconds,
                  static_cast<double>(f.node->size) / 1e6 / seconds);
    }
  }
  tree.Clear();
  factory.DestroyAll();
  return 0;
}
