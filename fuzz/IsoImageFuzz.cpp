// The ISO9660 and Joliet reader over a small whole medium: the input is the medium
// from sector 16 on (the first 16 sectors, which no walk reads, are zeros), so that it
// opens with the volume descriptors. Both Quick Scans list the track; a Full Scan
// sieves every sector, rebuilds the hierarchies, and lists again; each result is made
// into a tree and its files are opened and read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoFileSystem.h"
#include "support/FuzzVolume.h"
#include "support/TreeExercise.h"

namespace {

constexpr int kOpens = 8;
constexpr u32 kReadBytes = 4096;
// Sectors handed to one ScanSectors call, as the scan does in chunks.
constexpr u32 kChunkSectors = 8;

void QuickScan(fuzzing::FuzzVolume& volume, int joliet) {
  KIsoFileSystem reader(joliet);
  reader.SetVolume(&volume);
  reader.BuildFileList(1);
  fuzzing::ExerciseReader(&reader, reader.GetNodeTable(), kOpens, kReadBytes);
}

void FullScan(fuzzing::FuzzVolume& volume) {
  KIsoFileSystem reader(0);
  reader.SetVolume(&volume);
  reader.Begin_ScanFS();
  ScanStats stats{};
  const std::vector<u8>& bytes = volume.Bytes();
  const u64 sectors = volume.SectorCount();
  for (u64 first = 0; first < sectors; first += kChunkSectors) {
    const u32 count = static_cast<u32>(std::min<u64>(kChunkSectors, sectors - first));
    reader.ScanSectors(&stats, first, bytes.data() + first * iso::kSectorSize, count);
  }
  reader.End_ScanFS();
  int count = 0;
  reader.GetFsCount(&count);
  reader.BuildFileList(1);
  fuzzing::ExerciseReader(&reader, reader.GetNodeTable(), kOpens, kReadBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzVolume volume(data, size, iso::kDescriptorFirstSector);
  QuickScan(volume, 0);
  QuickScan(volume, 1);
  FullScan(volume);
  return 0;
}
