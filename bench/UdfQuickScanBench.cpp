// Speed of the UDF reader over a generated write-once volume of many small files:
// the Quick Scan (listing and tree) and the Full Scan (sieve and rebuild), at two
// sizes so that the growth of the cost can be read off.
//
//   udf_quick_scan_bench [files] [scratch folder]
//
// The image is made by the fixture generator (python3) in the scratch folder
// (default: the system's temporary folder) and removed afterwards.

#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/support/TestImageVolume.h"
#include "bench/TimedReads.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Runs the generator through the shell and discards its standard output, so only its errors reach
// the terminal. The result is true only for exit status 0; a shell that cannot start the command
// also gives false.
bool MakeImage(const fs::path& image, int files) {
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = python + " '" ORVANE_FIXTURES_DIR "/make_udf_image.py' - '" +
                              image.string() + "' --vat 200 --synthetic " + std::to_string(files) +
                              " > /dev/null";
  return std::system(command.c_str()) == 0;
}

// One measurement: the reader's record count after the Quick Scan, and four times in milliseconds.
struct Figures {
  int records = 0;
  double list = 0;
  double tree = 0;
  double sieve = 0;
  double rebuild = 0;
};

// Each scan gets a reader of its own, so the Full Scan cannot draw on what the Quick Scan listed.
// Both share the volume, whose readTime keeps adding up across them.
Figures Measure(const fs::path& image) {
  Figures figures;
  TimedReads<testsupport::TestImageVolume, Clock> volume(image.string());
  {
    KUdfFileSystem reader;
    reader.SetVolume(&volume);
    KFileTree tree;
    const auto start = Clock::now();
    reader.BuildFileList(1);
    const auto listed = Clock::now();
    reader.BuildTree(&tree);
    const auto built = Clock::now();
    figures.records = reader.GetTable()->GetCount();
    figures.list = Milliseconds(start, listed);
    figures.tree = Milliseconds(listed, built);
  }
  {
    KUdfFileSystem reader;
    reader.SetVolume(&volume);
    const std::vector<IFileSystem*> readers{&reader};
    // Room for 512 sectors of 2048 bytes, 1 MiB; it must match the 512 handed to RunSectorPass.
    std::vector<u8> chunk(512 * 2048);
    kernel::BeginSectorPass(&volume, readers);
    // Taken after BeginSectorPass, so the subtraction below covers only the reads of the pass
    // itself.
    const auto readBefore = volume.readTime;
    const auto passStart = Clock::now();
    kernel::RunSectorPass(&volume, readers, volume.SectorCount(), 512, chunk.data(), nullptr);
    const auto passEnd = Clock::now();
    const auto start = Clock::now();
    kernel::EndSectorPass(readers, nullptr);
    figures.rebuild = Milliseconds(start, Clock::now());
    const auto reads = volume.readTime - readBefore;
    // The pass less its reads: 900 ms with 650 ms of reading leaves 250 ms of sieving. The list,
    // tree and rebuild times still include any reads they make.
    figures.sieve = std::chrono::duration<double, std::milli>(passEnd - passStart - reads).count();
  }
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
  const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
  // With at least 4 files the smaller size, files / 4, is at least 1 and the division per file
  // holds. Text that is not a number becomes 0 in atoi and ends here too.
  if (files < 4) {
    std::fprintf(stderr, "usage: %s [files >= 4] [scratch folder]\n", argv[0]);
    return 2;
  }
  std::printf("UDF reader over a write-once volume (allocation table, 100 files a folder)\n");
  std::printf("%8s %8s %10s %10s %10s %10s %12s\n", "files", "records", "list ms", "tree ms",
              "sieve ms", "rebuild ms", "list us/file");
  // A quarter of the files first, then all: 5000 and 20000 by default. A cost that grows linearly
  // shows about four times the milliseconds and the same "list us/file".
  for (int count : {files / 4, files}) {
    // The process id keeps the images of benches running at the same time apart.
    const fs::path image = folder / ("orvane-udf-bench-" + std::to_string(getpid()) + "-" +
                                     std::to_string(count) + ".img");
    if (!MakeImage(image, count)) {
      std::fprintf(stderr, "could not make %s\n", image.string().c_str());
      return 1;
    }
    Measure(image);  // warm the page cache
    const Figures f = Measure(image);
    std::printf("%8d %8d %10.1f %10.1f %10.1f %10.1f %12.2f\n", count, f.records, f.list, f.tree,
                f.sieve, f.rebuild, 1000.0 * f.list / count);
    fs::remove(image);
    // A manifest that does not exist is no error here: fs::remove just returns false.
    fs::remove(image.string() + ".manifest");
  }
  return 0;
}
