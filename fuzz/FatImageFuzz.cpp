// The FAT reader over a whole (small, hostile) medium in the sparse form of
// support/SparseMedium.h: boot sector, FSInfo, tables, directory entries and long
// names for the Quick Scan; every sector sieved for boot sectors and directory
// sectors, and each candidate listed, for the Full Scan. Mode bits 1-2 pick the Quick
// Scan (1), the Full Scan (2), both (0), or both and the state saved and loaded into
// a new reader (3). Each listing is made into a tree, its files opened and read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"
#include "support/SparseMedium.h"
#include "support/TreeExercise.h"

namespace {

constexpr uint32_t kMaxSectors = 2048;
constexpr u32 kChunkSectors = 16;
constexpr int kMaxCandidates = 4;
constexpr int kOpens = 8;
constexpr u32 kReadBytes = 4096;

void QuickScan(fuzzing::FuzzVolume& volume) {
  KFatFileSystem reader;
  reader.SetVolume(&volume);
  reader.BuildFileList(1);
  fuzzing::ExerciseReader(&reader, &reader.GetNodeTable(), kOpens, kReadBytes);
}

void Reload(KFatFileSystem& reader, fuzzing::FuzzVolume& volume) {
  fuzzing::FuzzStream saved;
  if (!reader.Save(&saved)) return;
  fuzzing::FuzzStream in(saved.Bytes().data(), saved.Bytes().size());
  KFatFileSystem restored;
  // What a reader saves, a new reader loads.
  if (!restored.Load(&in)) std::abort();
  restored.SetVolume(&volume);
  fuzzing::ExerciseReader(&restored, &restored.GetNodeTable(), kOpens, kReadBytes);
  restored.BuildFileList(0);
}

void FullScan(fuzzing::FuzzVolume& volume, bool reload) {
  KFatFileSystem reader;
  kernel::ScanWholeMedium(&volume, {&reader}, nullptr, kChunkSectors);
  int count = 0;
  reader.GetFsCount(&count);
  for (int i = 0; i < std::min(count, kMaxCandidates); ++i) {
    FsInfo info;
    reader.GetFsInfo(i, &info);
    reader.BuildFileList(i);
    fuzzing::ExerciseReader(&reader, &reader.GetNodeTable(), kOpens, kReadBytes);
  }
  if (reload) Reload(reader, volume);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzing::SparseMedium medium;
  fuzzing::DecodeSparseMedium(data, size, kMaxSectors, false, &medium);
  fuzzing::FuzzVolume volume(&medium.bytes);
  const int walk = (medium.mode >> 1) & 3;
  if (walk != 2) QuickScan(volume);
  if (walk != 1) FullScan(volume, walk == 3);
  return 0;
}
