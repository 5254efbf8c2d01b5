// The whole Full Scan pass through the disc object, as the scanning dialog and the
// main window run it: Begin_ScanFS, the medium read through a volume in chunks of 16
// sectors and handed to ScanSectors, End_ScanFS, the listing and the joined tree.
//
//   disc_fullscan_bench [image [megabytes]]
//
// Without an image, one is made in the temporary folder: an ISO9660 + Joliet image
// from genisoimage (a few thousand files in nested folders), extended with sparse
// filler to the given size (default 700 MiB), and removed afterwards. The readers are
// those the engine's factory can make in this build; their type ids are printed.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "Kernel/support/TestImageVolume.h"
#include "bench/BenchImage.h"
#include "bench/TimedReads.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr u32 kSector = 2048;
constexpr u32 kChunkSectors = 16;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string MakeImage(const std::filesystem::path& folder, u64 megabytes) {
  const auto source = folder / "src";
  for (int d = 0; d < 60; ++d) {
    const auto dir = source / ("DIR" + std::to_string(d)) / ("SUB" + std::to_string(d % 7));
    std::filesystem::create_directories(dir);
    for (int f = 0; f < 50; ++f) {
      std::ofstream out(dir / ("File number " + std::to_string(f) + ".txt"));
      out << std::string(static_cast<size_t>(100 + 37 * f), static_cast<char>('a' + f % 26));
    }
  }
  const std::string image = (folder / "bench.iso").string();
  MakeBenchImage(source, image, "-input-charset utf-8 -J -joliet-long", megabytes,
                 "genisoimage failed: the image is filler only", "image");
  return image;
}

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int CountTree(const TreeNode* node) {
  int n = 0;
  std::vector<const TreeNode*> pending{node};
  while (!pending.empty()) {
    const TreeNode* t = pending.back();
    pending.pop_back();
    ++n;
    for (const TreeNode* c = t->firstChild; c; c = c->nextSibling) pending.push_back(c);
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // The Deep Scan runs with the plug-ins the program itself would load.
  KRawScanMgr::SetPluginFolder(ORVANE_BIN_DIR);
  KRawScanMgr rawTypes;
  std::printf("Deep Scan types registered: %d\n", rawTypes.GetTypeCount());
  const u64 megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 700;
  const bool made = argc < 2;
  const auto folder =
      std::filesystem::temp_directory_path() / ("disc-bench-" + std::to_string(getpid()));
  const std::string image = made ? MakeImage(folder, megabytes) : argv[1];

  TimedReads<testsupport::TestImageVolume, Clock> volume(image);
  if (!volume.IsOpen()) {
    std::perror(image.c_str());
    return 1;
  }
  const u64 sectors = volume.SectorCount();

  KFileSystemFactory factory;
  auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
  if (!disc) {
    std::printf("the disc object cannot be made\n");
    return 1;
  }
  disc->SetVolume(&volume);

  const std::vector<IFileSystem*> readers{disc};
  const auto t0 = Clock::now();
  kernel::BeginSectorPass(&volume, readers);
  std::printf("image %s, %" PRIu64 " MiB; Full Scan readers:", image.c_str(),
              sectors * kSector >> 20);
  for (const auto& entry : disc->GetReaders()) std::printf(" %d", entry.typeId);
  std::printf("\n");

  std::vector<u8> chunk(kChunkSectors * kSector);
  const auto passStart = Clock::now();
  const ScanStats stats = kernel::RunSectorPass(&volume, readers, sectors, kChunkSectors, chunk.data(), nullptr).stats;
  const auto passEnd = Clock::now();
  const Clock::duration readTime = volume.readTime;
  kernel::EndSectorPass(readers, nullptr);
  const auto t1 = Clock::now();
  disc->BuildFileList(0);
  const auto t2 = Clock::now();
  KFileTree tree;
  disc->BuildTree(&tree);
  const auto t3 = Clock::now();

  const double pass = Seconds(passEnd - passStart);
  const double mib = static_cast<double>(sectors) * kSector / (1024.0 * 1024.0);
  std::printf("sector pass        %9.3f s  %12.0f sectors/s  %8.1f MB/s  (reads %.3f s)\n", pass,
              static_cast<double>(sectors) / pass, mib / pass, Seconds(readTime));
  std::printf("End_ScanFS         %9.3f s\n", Seconds(t1 - passEnd));
  std::printf("BuildFileList      %9.3f s\n", Seconds(t2 - t1));
  std::printf("BuildTree          %9.3f s  (%d tree nodes)\n", Seconds(t3 - t2),
              tree.GetRoot() ? CountTree(tree.GetRoot()) : 0);
  const double whole = Seconds(t3 - t0);
  std::printf("whole Full Scan    %9.3f s  %12.0f sectors/s  %8.1f MB/s\n", whole,
              static_cast<double>(sectors) / whole, mib / whole);
  std::printf("counts: FAT files %u, Deep Scan %u, ISO9660/Joliet records %u, UDF %u\n",
              stats.counts[kStatFatFiles], stats.counts[kStatDeepScanHits],
              stats.counts[kStatIsoRecords], stats.counts[kStatUdfEntries]);
  std::printf("peak memory        %ld KiB\n", PeakKilobytes());

  tree.Clear();
  factory.DestroyAll();
  if (made) std::filesystem::remove_all(folder);
  return 0;
}
