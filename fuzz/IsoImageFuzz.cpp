// The ISO9660 and Joliet reader over a small whole medium: the input is the medium
// from sector 16 on (the first 16 sectors, which no walk reads, are zeros), so that it
// opens with the volume descriptors. Both Quick Scans list the track; a Full Scan
// sieves every sector, rebuilds the hierarchies, and lists again; each result is made
// into a tree and its files are opened and read. Every reader costs a large node pool,
// which the sanitizers make slow to get, so the last input byte picks one walk (low
// bits 1-3) or all of them (0). Each walk must read no more than a few times the
// medium, and every file it lists must lie on the medium, every section of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoFileSystem.h"
#include "support/FuzzVolume.h"
#include "support/TreeExercise.h"

namespace {

constexpr int kOpens = 8;
constexpr u32 kReadBytes = 4096;
// Sectors handed to one ScanSectors call, as the scan does in chunks.
constexpr u32 kChunkSectors = 8;

// Sectors one walk may read: the volume descriptors, then each sector of the medium
// about twice (once sieved or as the path table, once as a directory).
u64 ReadBudget(const fuzzing::FuzzVolume& volume) { return iso::kDescriptorSectorCount + 3 * volume.SectorCount(); }

void CheckListing(KIsoFileSystem& reader, const fuzzing::FuzzVolume& volume, u64 readBefore) {
  if (volume.SectorsRead() - readBefore > ReadBudget(volume)) std::abort();
  KFileNodeTable* table = reader.GetNodeTable();
  for (int i = 2; i < table->GetCount(); ++i) {
    const FileNode* node = table->GetAt(i);
    if (node->IsDirectory() || node->flags != kNodeFlagsDiscEntry) continue;
    // A file's runs lie on the medium and hold its bytes, however many sections it has.
    KExtentList runs;
    if (!reader.GetDataRuns(node, &runs)) std::abort();
    u64 bytes = 0;
    for (const SectorExtent& run : runs) {
      if (run.start + run.count > volume.SectorCount()) std::abort();
      bytes += u64{run.count} * iso::kSectorSize;
    }
    if (static_cast<u64>(node->size) > bytes) std::abort();
  }
}

void QuickScan(fuzzing::FuzzVolume& volume, int joliet) {
  KIsoFileSystem reader(joliet);
  reader.SetVolume(&volume);
  const u64 before = volume.SectorsRead();
  reader.BuildFileList(1);
  CheckListing(reader, volume, before);
  fuzzing::ExerciseReader(&reader, reader.GetNodeTable(), kOpens, kReadBytes);
}

void FullScan(fuzzing::FuzzVolume& volume) {
  KIsoFileSystem reader(0);
  const u64 before = volume.SectorsRead();
  kernel::ScanWholeMedium(&volume, {&reader}, nullptr, kChunkSectors);
  int count = 0;
  reader.GetFsCount(&count);
  reader.BuildFileList(1);
  // The pass itself read every sector once; the budget is for the reader's own reads.
  CheckListing(reader, volume, before + volume.SectorCount());
  fuzzing::ExerciseReader(&reader, reader.GetNodeTable(), kOpens, kReadBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzVolume volume(data, size, iso::kDescriptorFirstSector);
  const int walk = size ? data[size - 1] & 3 : 0;
  if (walk == 0 || walk == 1) QuickScan(volume, 0);
  if (walk == 0 || walk == 2) QuickScan(volume, 1);
  if (walk == 0 || walk == 3) FullScan(volume);
  return 0;
}
