// The UDF reader over a whole (small, hostile) medium in the sparse form of
// support/SparseMedium.h, whose descriptors carry right checksums and CRCs unless
// the mode says not: volume descriptors, file set, file entries, identifier
// descriptors and the virtual allocation table for the Quick Scan; every sector
// sieved and the trees rebuilt for the Full Scan. Mode bits 1-2 pick the Quick Scan
// (1), the Full Scan (2), both (0), or both and the state saved and loaded into a new
// reader (3). Each result is made into a tree, its files opened and read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"
#include "support/SparseMedium.h"
#include "support/TreeExercise.h"

namespace {

// Enough for the anchor at 256, a partition after it, and a VAT at the end.
constexpr uint32_t kMaxSectors = 1536;
constexpr u32 kChunkSectors = 16;
constexpr int kOpens = 8;
constexpr u32 kReadBytes = 4096;

void QuickScan(fuzzing::FuzzVolume& volume) {
  KUdfFileSystem reader;
  reader.SetVolume(&volume);
  reader.BuildFileList(1);
  fuzzing::ExerciseReader(&reader, reader.GetTable(), kOpens, kReadBytes);
}

void FullScan(fuzzing::FuzzVolume& volume, bool reload) {
  KUdfFileSystem reader;
  kernel::ScanWholeMedium(&volume, {&reader}, nullptr, kChunkSectors);
  reader.BuildFileList(0);
  fuzzing::ExerciseReader(&reader, reader.GetTable(), kOpens, kReadBytes);
  if (!reload) return;
  // What a reader saves, a new reader loads.
  fuzzing::FuzzStream saved;
  if (!reader.Save(&saved)) return;
  fuzzing::FuzzStream in(saved.Bytes().data(), saved.Bytes().size());
  KUdfFileSystem restored;
  if (!restored.Load(&in)) std::abort();
  restored.SetVolume(&volume);
  fuzzing::ExerciseReader(&restored, restored.GetTable(), kOpens, kReadBytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::SparseMedium medium;
  fuzzing::DecodeSparseMedium(data, size, kMaxSectors, true, &medium);
  fuzzing::FuzzVolume volume(&medium.bytes);
  const int walk = (medium.mode >> 1) & 3;
  if (walk != 2) QuickScan(volume);
  if (walk != 1) FullScan(volume, walk == 3);
  return 0;
}
