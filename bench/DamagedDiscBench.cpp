// The Full Scan sector pass through the emulated drive and the engine's optical volume,
// as the program reads a disc image: the disc object's readers over a clean image, and
// the cost of an unreadable area whose failed reads take as long as a drive's retries.
//
//   damaged_disc_bench [megabytes [bad-sectors [failed-read-ms]]]
//
// Defaults: a 700 MiB image (genisoimage's tree of text files and an MP3, extended with
// sparse filler) read twice (the second pass from the page cache), then the same image
// with unreadable sectors marked by a mapfile, each failed read taking 100 ms: 256 at
// 300 MiB, 64 inside the MP3, which the Deep Scan's recogniser walks ahead of the
// pass, and every other sector of the 64 from the root directory on, over the
// folders' directories; each with Deep Scan and without it. Last, without a mapfile, the image file
// itself failing its reads over the 256 (a failing disk under the image), every failed
// read of the file taking 100 ms. Each pass, with the rebuilding at its end, is one job,
// as in the program: a sector the drive refused is not asked for again; the damaged
// passes with Deep Scan also run outside a job, where every read asks the drive, for
// comparison. Prints the pass's throughput, and for the damaged passes the failed reads
// (of the drive, and of the file), the sectors given as zeros from the job's memory and
// the seconds spent in the unreadable area.
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/Volume/ReadJob.h"
#include "Kernel/support/EmulatedDrive.h"
#include "Kernel/support/IsoRootDirectory.h"
#include "bench/BenchImage.h"
#include "platform/Device/Emulated/FailingImageReads.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr u32 kSector = 2048;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The first sector of image that opens with the first sector of file; 0 when none does.
u64 SectorOpening(const std::string& image, const fs::path& file) {
  const std::vector<u8> head = testsupport::ReadWholeFile(file);
  std::ifstream in(image, std::ios::binary);
  std::vector<u8> sector(kSector);
  for (u64 n = 0; head.size() >= kSector && in.read(reinterpret_cast<char*>(sector.data()), kSector); ++n) {
    if (std::equal(sector.begin(), sector.end(), head.begin())) return n;
  }
  return 0;
}

// The image, and the first sector of its MP3 (0 without one).
std::pair<std::string, u64> MakeImage(const fs::path& folder, u64 megabytes) {
  const auto source = folder / "src";
  for (int d = 0; d < 60; ++d) {
    const auto dir = source / ("DIR" + std::to_string(d));
    fs::create_directories(dir);
    for (int f = 0; f < 50; ++f) {
      std::ofstream out(dir / ("file" + std::to_string(f) + ".txt"));
      out << std::string(static_cast<size_t>(100 + 37 * f), static_cast<char>('a' + f % 26));
    }
  }
  const fs::path mp3 = source / "song.mp3";
  if (testsupport::RunCommand("ffmpeg -v error -f lavfi -i sine=frequency=440:duration=60 -ac 1 -c:a libmp3lame "
                              "-b:a 128k -write_xing 0 -id3v2_version 0 '" + mp3.string() + "'") != 0)
    std::printf("ffmpeg failed: no MP3 on the image\n");
  const std::string image = (folder / "bench.iso").string();
  MakeBenchImage(source, image, "-J", megabytes, "genisoimage failed: the image is filler only", "image");
  return {image, fs::exists(mp3) ? SectorOpening(image, mp3) : 0};
}

// Every other sector of [first, first + count), beginning with first.
std::vector<testsupport::BadSectors> EveryOtherSector(u64 first, u64 count) {
  std::vector<testsupport::BadSectors> bad;
  for (u64 s = first; s < first + count; s += 2) bad.push_back({s, 1});
  return bad;
}

// Times the chunks that lie in [first, first + count).
class AreaClock : public kernel::ISectorPassHooks {
 public:
  AreaClock(u64 first, u64 count) : m_nFirst(first), m_nEnd(first + count) {}
  void BeforeChunk() override { m_ChunkStart = Clock::now(); }
  void AfterChunk(u64 position) override {
    if (position + kernel::kOpticalChunkSectors > m_nFirst && position < m_nEnd) inArea += Clock::now() - m_ChunkStart;
  }
  Clock::duration inArea{};

 private:
  u64 m_nFirst, m_nEnd;
  Clock::time_point m_ChunkStart;
};

struct PassFigures {
  double seconds = 0;
  double areaSeconds = 0;
  VolumeReadCounts reads;
  u64 sectors = 0;
};

// Drive 0 over image, its volume opened as the device list does, and one Full Scan
// pass of the disc object over it.
PassFigures RunPass(const std::string& image, u64 badFirst, u64 badCount, bool asOneJob = true) {
  const testsupport::EmulatedDrive drive(0, image);
  DeviceRecord record = testsupport::OpticalDriveRecord(fs::file_size(image) / kSector);
  KCdVolume volume;
  PassFigures figures;
  if (volume.Open(&record, 0) != 1) {
    std::printf("the drive over %s cannot be opened\n", image.c_str());
    return figures;
  }
  KFileSystemFactory factory;
  IFileSystem* disc = factory.CreateFileSystem(kFileSystemOpticalDisc);
  AreaClock area(badFirst, badCount);
  const auto start = Clock::now();
  {
    std::optional<KReadJobScope> job;
    if (asOneJob) job.emplace();
    kernel::ScanWholeMedium(&volume, {disc}, &area);
  }
  figures.seconds = Seconds(Clock::now() - start);
  figures.areaSeconds = Seconds(area.inArea);
  figures.reads = volume.GetReadCounts();
  figures.sectors = record.sectorCount;
  factory.DestroyAll();
  return figures;
}

void Print(const char* what, const PassFigures& f) {
  const double mib = static_cast<double>(f.sectors) * kSector / (1024.0 * 1024.0);
  std::printf("%-46s %8.3f s  %8.1f MB/s  drive reads %" PRIu64 " good, %" PRIu64 " failed, %" PRIu64
              " sectors remembered; in the area %.3f s\n",
              what, f.seconds, mib / f.seconds, f.reads.good, f.reads.failed, f.reads.remembered, f.areaSeconds);
}

}  // namespace

int main(int argc, char** argv) {
  KRawScanMgr::SetPluginFolder(ORVANE_BIN_DIR);
  KRawScanMgr rawTypes;
  const u64 megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 700;
  const u64 badCount = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 256;
  const char* delay = argc > 3 ? argv[3] : "100";
  const fs::path folder = fs::temp_directory_path() / ("damaged-bench-" + std::to_string(getpid()));
  const auto [image, mp3Sector] = MakeImage(folder, megabytes);
  const u64 badFirst = (std::min<u64>(300, megabytes / 2) << 20) / kSector;
  std::printf("Deep Scan types %d; image %" PRIu64 " MiB\n", rawTypes.GetTypeCount(), megabytes);

  Print("clean, first pass", RunPass(image, 0, 0));
  Print("clean, from the page cache", RunPass(image, 0, 0));
  setenv("ORVANE_FAILED_READ_MS", delay, 1);
  const u64 root = testsupport::IsoRootDirectorySector(image);
  const struct {
    const char* where;
    u64 first, count;
    std::vector<testsupport::BadSectors> bad;
  } areas[] = {{"in the filler", badFirst, badCount, {{badFirst, badCount}}},
               {"inside the MP3", mp3Sector + 100, 64, {{mp3Sector + 100, 64}}},
               {"over the folders, every other", root, 64, EveryOtherSector(root, 64)}};
  for (const auto& area : areas) {
    if (area.first == 100 || area.first == 0) continue;  // no MP3, no root
    testsupport::WriteWholeFile(image + ".map", testsupport::DdrescueMapText(fs::file_size(image), area.bad));
    u64 bad = 0;
    for (const testsupport::BadSectors& run : area.bad) bad += run.count;
    char what[96];
    std::snprintf(what, sizeof(what), "%" PRIu64 " bad %s, %s ms", bad, area.where, delay);
    Print(what, RunPass(image, area.first, area.count));
    Print("  the same outside a job", RunPass(image, area.first, area.count, false));
    for (int i = 0; i < rawTypes.GetTypeCount(); ++i) rawTypes.SetTypeSelected(i, 0);
    Print("  the same without Deep Scan", RunPass(image, area.first, area.count));
    for (int i = 0; i < rawTypes.GetTypeCount(); ++i) rawTypes.SetTypeSelected(i, 1);
  }

  fs::remove(image + ".map");
  unsetenv("ORVANE_FAILED_READ_MS");
  {
    char what[96];
    const testsupport::FailingImageReads failing(image, {{badFirst, badCount}}, kSector,
                                                 std::chrono::milliseconds(std::strtoul(delay, nullptr, 10)));
    std::snprintf(what, sizeof(what), "%" PRIu64 " bad in the file, %s ms", badCount, delay);
    Print(what, RunPass(image, badFirst, badCount));
    std::printf("%-46s failed file reads %" PRIu64 "\n", "", failing.Failed());
  }

  EngineObjects::DeviceList().Clear();
  fs::remove_all(folder);
  return 0;
}
