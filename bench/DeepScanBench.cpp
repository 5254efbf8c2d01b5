// Throughput of a Deep Scan with every registered type selected: the Deep Scan reader
// (KRawFileSystem) with the plug-ins of the program's folder, fed an image held in
// memory in the scanning dialog's chunks of 16 sectors.
//
//   deep_scan_bench [--megabytes N] [--samples DIR] [--per-type N] [--plugins DIR]
//                   [--repeat N]
//
// The image (default 256 MiB) mixes, sector-aligned, binary noise, zero sectors, plain
// text (the worst case of the text recogniser: every byte is walked), HTML and XML
// documents in 8-bit and UTF-16 text, and the files of DIR when given (for example the
// output folders of tests/fixtures/make_raw_samples.sh and make_walk_samples.sh).
// Only ScanSectors is timed, in the thread's processor time rather than by the wall
// clock, and every pass is run --repeat times (default 3), keeping the fastest, so that
// a busy machine disturbs the figure less. --per-type N then times
// each type alone over the first N MiB, so the cost of one recogniser stands out.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "Kernel/support/MemoryVolume.h"
#include "bench/TimedReads.h"

namespace {

// Processor time of this thread: the scan runs on it alone.
struct ThreadClock {
  using duration = std::chrono::nanoseconds;
  using time_point = std::chrono::time_point<ThreadClock, duration>;
  static time_point now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return time_point(duration(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
  }
};
using Clock = ThreadClock;
constexpr u32 kSector = 2048;
constexpr u32 kChunkSectors = 16;

struct Random {
  u32 state;
  u32 Next() {
    state = state * 1664525u + 1013904223u;
    return state;
  }
};

void PadToSector(std::vector<u8>& image, u8 fill = 0) {
  image.resize((image.size() + kSector - 1) / kSector * kSector, fill);
}

void AddNoise(std::vector<u8>& image, Random& random, u32 sectors) {
  for (u64 i = 0; i < u64{sectors} * kSector; ++i) image.push_back(static_cast<u8>(random.Next() >> 24));
}

std::string Prose(Random& random, size_t bytes) {
  static const char* const kWords[] = {"disc", "sector", "recover", "the", "file", "of", "track",
                                       "lost", "and", "data", "found", "scan", "deep", "a"};
  std::string text;
  while (text.size() < bytes) {
    text += kWords[random.Next() % std::size(kWords)];
    text += random.Next() % 11 == 0 ? "\r\n" : " ";
  }
  text.resize(bytes);
  return text;
}

void AddText(std::vector<u8>& image, const std::string& text) {
  image.insert(image.end(), text.begin(), text.end());
  PadToSector(image);
}

void AddUtf16(std::vector<u8>& image, const std::string& text) {
  image.push_back(0xFF);
  image.push_back(0xFE);
  for (char c : text) {
    image.push_back(static_cast<u8>(c));
    image.push_back(0);
  }
  PadToSector(image);
}

std::string Html(Random& random, size_t body) {
  return "<!DOCTYPE html>\r\n<html><head><title>bench</title></head><body>\r\n<p>" + Prose(random, body) +
         "</p>\r\n</body></html>\r\n";
}

std::string Xml(Random& random, size_t body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<catalog kind=\"bench\">\r\n<item>" +
         Prose(random, body) + "</item>\r\n</catalog>\r\n";
}

std::vector<std::vector<u8>> LoadSamples(const std::string& folder) {
  std::vector<std::vector<u8>> samples;
  if (folder.empty()) return samples;
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) paths.push_back(entry.path());
  std::sort(paths.begin(), paths.end());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    samples.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return samples;
}

std::vector<u8> MakeImage(u64 megabytes, const std::vector<std::vector<u8>>& samples) {
  std::vector<u8> image;
  const u64 target = megabytes << 20;
  image.reserve(target + (1u << 20));
  Random random{0x5EED};
  size_t next = 0;
  while (image.size() < target) {
    AddNoise(image, random, 24);
    image.resize(image.size() + 8 * kSector, 0);
    AddText(image, Prose(random, 1000 + random.Next() % 20000));
    AddText(image, Html(random, 500 + random.Next() % 6000));
    AddText(image, Xml(random, 500 + random.Next() % 9000));
    AddUtf16(image, Html(random, 300 + random.Next() % 3000));
    AddUtf16(image, Xml(random, 300 + random.Next() % 3000));
    if (!samples.empty()) {
      image.insert(image.end(), samples[next].begin(), samples[next].end());
      PadToSector(image, 0x55);
      next = (next + 1) % samples.size();
    }
  }
  image.resize(target);
  return image;
}

struct PassResult {
  double seconds = 0;
  u64 hits = 0;
};

// One Deep Scan over the first sectors of the image with the registry's selection.
PassResult RunOnePass(const std::vector<u8>& image, u64 sectors) {
  TimedReads<testsupport::MemoryVolume, Clock> volume(&image);
  KRawFileSystem reader;
  const std::vector<IFileSystem*> readers{&reader};
  PassResult result;
  kernel::BeginSectorPass(&volume, readers);
  // The image is in memory: the pass is timed whole, less its copying of the chunks.
  std::vector<u8> chunk(kChunkSectors * kSector);
  const auto t0 = Clock::now();
  const ScanStats stats = kernel::RunSectorPass(&volume, readers, sectors, kChunkSectors, chunk.data(), nullptr).stats;
  const Clock::duration scanTime = Clock::now() - t0 - volume.readTime;
  kernel::EndSectorPass(readers, nullptr);
  result.seconds = std::chrono::duration<double>(scanTime).count();
  result.hits = stats.counts[kStatDeepScanHits];
  return result;
}

// The fastest of repeat passes.
PassResult RunPass(const std::vector<u8>& image, u64 sectors, int repeat) {
  PassResult best = RunOnePass(image, sectors);
  for (int i = 1; i < repeat; ++i) {
    const PassResult again = RunOnePass(image, sectors);
    if (again.seconds < best.seconds) best = again;
  }
  return best;
}

double MegabytesPerSecond(u64 sectors, double seconds) {
  return seconds > 0 ? static_cast<double>(sectors) * kSector / (1024.0 * 1024.0) / seconds : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  u64 megabytes = 256;
  u64 perTypeMegabytes = 0;
  int repeat = 3;
  std::string sampleFolder;
  std::string pluginFolder = ORVANE_BIN_DIR;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--megabytes") megabytes = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--samples") sampleFolder = argv[i + 1];
    else if (option == "--per-type") perTypeMegabytes = std::strtoull(argv[i + 1], nullptr, 10);
    else if (option == "--plugins") pluginFolder = argv[i + 1];
    else if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (megabytes == 0) megabytes = 1;

  const std::vector<std::vector<u8>> samples = LoadSamples(sampleFolder);
  const std::vector<u8> image = MakeImage(megabytes, samples);
  const u64 sectors = image.size() / kSector;

  KRawScanMgr::SetPluginFolder(pluginFolder);
  KRawScanMgr registry;
  const int types = registry.GetTypeCount();
  for (int i = 0; i < types; ++i) registry.SetTypeSelected(i, 1);
  std::printf("plug-ins from %s: %d types registered, all selected\n", pluginFolder.c_str(), types);
  std::printf("image: %" PRIu64 " MiB in memory, %zu sample files\n", megabytes, samples.size());

  const PassResult all = RunPass(image, sectors, repeat);
  std::printf("Deep Scan, all types    %10" PRIu64 " sectors %9.3f s %10.1f MB/s  hits %" PRIu64 "\n", sectors,
              all.seconds, MegabytesPerSecond(sectors, all.seconds), all.hits);

  if (perTypeMegabytes > 0) {
    const u64 partSectors = std::min<u64>(sectors, (perTypeMegabytes << 20) / kSector);
    for (int only = 0; only < types; ++only) {
      for (int i = 0; i < types; ++i) registry.SetTypeSelected(i, i == only ? 1 : 0);
      RawFileTypeInfo info;
      registry.GetTypeInfo(only, &info);
      const PassResult one = RunPass(image, partSectors, repeat);
      std::printf("  %-5s %-32s %10.1f MB/s  hits %" PRIu64 "\n", info.extension.c_str(), info.description.c_str(),
                  MegabytesPerSecond(partSectors, one.seconds), one.hits);
    }
  }
  return 0;
}
