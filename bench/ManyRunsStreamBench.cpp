// A file of many runs, read as a save reads it: an ISO9660 file recorded in N sections
// of one sector each, laid on the disc in reverse order (one directory can make such a
// file), listed by the Quick Scan and written out whole; and the same runs streamed
// straight through a read stream, chunk by chunk from each chunk's offset.
//
//   many_runs_stream_bench [N...]      (default 25000 100000)
//
// Prints, per N, the seconds of the save and of the stream. Both should grow with N,
// not with N squared.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/Iso/IsoFileSystem.h"
#include "Kernel/Iso/IsoTestImages.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/support/MemoryVolume.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr u32 kSector = 2048;
constexpr u32 kPathTable = 18;
constexpr u32 kRoot = 20;
constexpr u32 kMultiExtent = 0x80;
// What a save reads at a time from an optical disc's file: 16 sectors.
constexpr u32 kChunkBytes = 16 * kSector;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The image of one file, HUGE.BIN, in sections sections of one sector each, section i at
// the sector before section i - 1, each sector marked with its section's number.
std::vector<u8> ImageOfSections(u32 sections) {
  const std::string id = "HUGE.BIN;1";
  const u32 recordBytes = 33 + static_cast<u32>(id.size()) + 1;
  const u32 perSector = kSector / recordBytes;
  const u32 rootSectors = (sections + 2 + perSector - 1) / perSector;
  const u32 dataStart = kRoot + rootSectors;
  isotest::HandImage hand(dataStart + sections);
  hand.PrimaryDescriptor(16, 10, kPathTable, "SECTIONS");
  hand.Terminator(17);
  hand.DescriptorRoot(16, kRoot, rootSectors * kSector);
  hand.Put(kPathTable, 0, {1, 0, kRoot, 0, 0, 0, 1, 0, 0, 0});
  u32 sector = kRoot;
  u32 offset = 0;
  hand.Record(sector, &offset, kRoot, rootSectors * kSector, true, std::string(1, '\0'));
  hand.Record(sector, &offset, kRoot, rootSectors * kSector, true, std::string(1, '\1'));
  for (u32 i = 0; i < sections; ++i) {
    if (offset + recordBytes > kSector) {
      ++sector;
      offset = 0;
    }
    const u32 extent = dataStart + sections - 1 - i;
    const std::string mark = "section " + std::to_string(i);
    hand.Put(extent, 0, std::vector<u8>(mark.begin(), mark.end()));
    hand.Record(sector, &offset, extent, kSector, false, id, i + 1 < sections ? kMultiExtent : 0);
  }
  return std::move(hand.bytes);
}

FileNode* FindFile(KIsoFileSystem* reader, const char* name) {
  KFileNodeTable* table = reader->GetNodeTable();
  for (int i = 0; i < table->GetCount(); ++i) {
    FileNode* node = table->GetAt(i);
    if (node && node->name && std::string(node->name) == name) return node;
  }
  return nullptr;
}

// Reads the whole stream as a save does; false when a chunk fails.
bool StreamWhole(IFileStream* stream, u64 size) {
  std::vector<u8> chunk(kChunkBytes);
  for (u64 at = 0; at < size; at += kChunkBytes) {
    u64 done = 0;
    if (stream->Seek(kSeekFromStart, static_cast<i64>(at), nullptr) != kStreamSuccess ||
        stream->Read(chunk.data(), chunk.size(), &done) != kStreamSuccess) {
      return false;
    }
  }
  return true;
}

int Measure(u32 sections, const fs::path& folder) {
  testsupport::MemoryVolume volume(ImageOfSections(sections));
  volume.tracks.push_back({0, static_cast<i64>(volume.SectorCount()), 0});
  KIsoFileSystem reader(0);
  reader.SetVolume(&volume);
  if (reader.BuildFileList(1) != 0) {
    std::printf("%u sections: the Quick Scan failed\n", sections);
    return 1;
  }
  FileNode* file = FindFile(&reader, "HUGE.BIN");
  if (!file || file->size != static_cast<i64>(u64{sections} * kSector)) {
    std::printf("%u sections: HUGE.BIN is not listed whole\n", sections);
    return 1;
  }

  std::string path = (folder / ("HUGE-" + std::to_string(sections) + ".BIN")).string();
  const Clock::time_point saveStart = Clock::now();
  const int saved = reader.RecoverFile(file, &path);
  const double saveSeconds = Seconds(Clock::now() - saveStart);
  std::error_code ignored;
  fs::remove(path, ignored);

  std::unique_ptr<IFileStream> stream(reader.OpenFile(file));
  const Clock::time_point streamStart = Clock::now();
  const bool streamed = stream && StreamWhole(stream.get(), static_cast<u64>(file->size));
  const double streamSeconds = Seconds(Clock::now() - streamStart);

  std::printf("%u runs: save %.3f s (result %d), stream %.3f s%s\n", sections, saveSeconds, saved, streamSeconds,
              streamed ? "" : " (failed)");
  return saved == 0 && streamed ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<u32> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(static_cast<u32>(std::strtoul(argv[i], nullptr, 10)));
  if (counts.empty()) counts = {25000, 100000};
  const fs::path folder = fs::temp_directory_path() / ("many_runs_stream_bench." + std::to_string(::getpid()));
  fs::create_directories(folder);
  int failed = 0;
  for (u32 n : counts) failed |= Measure(n, folder);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return failed;
}
