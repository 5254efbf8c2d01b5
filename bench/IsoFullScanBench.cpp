// Throughput of the ISO reader's Full Scan sieve (IFileSystem::ScanSectors) over a
// large sparse image, fed in the scanning dialog's chunks of 16 sectors.
//
//   iso_fullscan_bench [image [megabytes]]
//
// Without an image, a sparse file of the given size (default 1024 MiB) is made in the
// temporary folder, with a small ISO9660 image from genisoimage at its start when the
// tool is there, and removed afterwards. Reading is timed apart from sieving. A second
// pass sieves 256 MiB of noise held in memory, the sieve's slowest kind of input.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Iso/IsoFileSystem.h"
#include "Kernel/support/TestImageVolume.h"
#include "bench/BenchImage.h"
#include "bench/TimedReads.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr u32 kSector = 2048;
constexpr u32 kChunkSectors = 16;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Report(const char* what, u64 sectors, double seconds, u64 hits, u32 records) {
  const double megabytes = static_cast<double>(sectors) * kSector / (1024.0 * 1024.0);
  std::printf("%-26s %10" PRIu64 " sectors %9.3f s %10.1f MB/s %12.0f sectors/s  hits %" PRIu64
              " records %u\n",
              what, sectors, seconds, seconds > 0 ? megabytes / seconds : 0.0,
              seconds > 0 ? static_cast<double>(sectors) / seconds : 0.0, hits, records);
}

// Makes a sparse image of megabytes MiB, with an ISO9660 image at its start if possible.
std::string MakeSparseImage(u64 megabytes) {
  const auto folder = std::filesystem::temp_directory_path() / ("iso-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "src" / "DIR");
  const std::string image = (folder / "sparse.iso").string();
  std::FILE* f = std::fopen((folder / "src" / "DIR" / "FILE.TXT").c_str(), "w");
  if (f) {
    std::fputs("benchmark\n", f);
    std::fclose(f);
  }
  MakeBenchImage(folder / "src", image, "-J", megabytes, "genisoimage not found: the image is all zeros",
                 "sparse image");
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  std::string image;
  u64 megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
  const bool made = argc < 2;
  image = made ? MakeSparseImage(megabytes) : argv[1];

  TimedReads<testsupport::TestImageVolume, Clock> volume;
  if (!volume.OpenImage(image)) {
    std::perror(image.c_str());
    return 1;
  }
  const u64 sectors = volume.SectorCount();

  KIsoFileSystem reader(1);
  const std::vector<IFileSystem*> readers{&reader};
  kernel::BeginSectorPass(&volume, readers);
  std::vector<u8> chunk(kChunkSectors * kSector);
  const auto passStart = Clock::now();
  const ScanStats stats = kernel::RunSectorPass(&volume, readers, sectors, kChunkSectors, chunk.data(), nullptr).stats;
  const Clock::duration passTime = Clock::now() - passStart;
  const Clock::duration readTime = volume.readTime;
  const Clock::duration scanTime = passTime - readTime;
  std::printf("image %s, %" PRIu64 " MiB\n", image.c_str(), sectors * kSector >> 20);
  Report("ScanSectors (sieve only)", sectors, Seconds(scanTime), reader.GetSievedDirectories().size(),
         stats.counts[kStatIsoRecords]);
  Report("read + ScanSectors", sectors, Seconds(scanTime + readTime), reader.GetSievedDirectories().size(),
         stats.counts[kStatIsoRecords]);

  // Noise: every sector's first record has to be looked at more closely.
  const u64 noiseSectors = (256u << 20) / kSector;
  std::vector<u8> noise(kChunkSectors * kSector);
  u32 state = 12345;
  for (u8& b : noise) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<u8>(state >> 24);
  }
  KIsoFileSystem noisy(1);
  ScanStats noiseStats;
  noisy.Begin_ScanFS();
  const auto n0 = Clock::now();
  for (u64 first = 0; first < noiseSectors; first += kChunkSectors)
    noisy.ScanSectors(&noiseStats, first, noise.data(), kChunkSectors);
  Report("ScanSectors over noise", noiseSectors, Seconds(Clock::now() - n0), noisy.GetSievedDirectories().size(),
         noiseStats.counts[kStatIsoRecords]);

  if (made) std::filesystem::remove_all(std::filesystem::path(image).parent_path());
  return 0;
}
