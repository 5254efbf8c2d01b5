// The state records of the disc object, the UDF reader and the FAT reader in a
// scan-result file, loaded over a small medium and used as the program uses a loaded
// result: the listing made again (a loaded Full Scan is listed through the disc
// object), the tree built and walked, files opened and read, and the state saved
// and loaded once more. The first input byte picks the record: 0 the disc object,
// 1 UDF, 2 FAT (the rest of it is ignored).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"
#include "support/TreeExercise.h"

namespace {

constexpr int kOpens = 16;
constexpr u32 kReadBytes = 4096;
constexpr int kDiscTypeId = 8;

// 64 sectors of a repeating pattern, so that listings find bytes to read.
const std::vector<u8>& MediumBytes() {
  static const std::vector<u8> bytes = [] {
    std::vector<u8> pattern(64 * 2048);
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<u8>((i * 7) ^ (i >> 11));
    return pattern;
  }();
  return bytes;
}

// Loads what reader saved into a reader made by make; a record a reader saved must
// load again.
template <typename Make>
void SaveAndLoad(IFileSystem* reader, IVolumeIO* volume, Make make) {
  fuzzing::FuzzStream saved;
  if (!reader->Save(&saved)) return;
  fuzzing::FuzzStream in(saved.Bytes().data(), saved.Bytes().size());
  IFileSystem* again = make();
  again->SetVolume(volume);
  if (!again->Load(&in)) std::abort();
}

void DiscObject(fuzzing::FuzzStream* input, fuzzing::FuzzVolume* volume) {
  KFileSystemFactory factory;
  auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(kDiscTypeId));
  if (!disc) return;
  disc->SetVolume(volume);
  if (disc->Load(input)) {
    int count = 0;
    disc->GetFsCount(&count);
    if (count > 0) disc->BuildFileList(0);
    fuzzing::ExerciseReader(disc, const_cast<KFileNodeTable*>(&disc->GetNodeTable()), kOpens, kReadBytes);
  }
  factory.DestroyFileSystem(disc);
}

void Udf(fuzzing::FuzzStream* input, fuzzing::FuzzVolume* volume) {
  KUdfFileSystem reader;
  reader.SetVolume(volume);
  if (!reader.Load(input)) return;
  reader.SetVolume(volume);
  fuzzing::ExerciseReader(&reader, reader.GetTable(), kOpens, kReadBytes);
  KUdfFileSystem again;
  SaveAndLoad(&reader, volume, [&] { return &again; });
  reader.BuildFileList(0);
  reader.BuildFileList(1);
}

void Fat(fuzzing::FuzzStream* input, fuzzing::FuzzVolume* volume) {
  KFatFileSystem reader;
  reader.SetVolume(volume);
  if (!reader.Load(input)) return;
  reader.SetVolume(volume);
  fuzzing::ExerciseReader(&reader, &reader.GetNodeTable(), kOpens, kReadBytes);
  KFatFileSystem again;
  SaveAndLoad(&reader, volume, [&] { return &again; });
  int count = 0;
  reader.GetFsCount(&count);
  for (int i = 0; i < count && i < 4; ++i) {
    reader.BuildFileList(i);
    fuzzing::ExerciseReader(&reader, &reader.GetNodeTable(), kOpens, kReadBytes);
  }
  // A listing leaves a state that saves and loads too.
  KFatFileSystem afterListing;
  SaveAndLoad(&reader, volume, [&] { return &afterListing; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzing::FuzzVolume volume(&MediumBytes());
  fuzzing::FuzzStream input(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: DiscObject(&input, &volume); break;
    case 1: Udf(&input, &volume); break;
    default: Fat(&input, &volume); break;
  }
  return 0;
}
