// Writes seeds for ReaderStateFuzz: the state records the readers really save after
// scanning an image. Usage: MakeStateSeeds IMAGE OUTDIR; writes OUTDIR/<name>-*.
// Each file is the target's selector byte (0 disc object, 1 UDF, 2 FAT) and a record.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"

namespace {

void FullScan(IFileSystem* reader, const fuzzing::FuzzVolume& volume) {
  reader->Begin_ScanFS();
  ScanStats stats{};
  const u64 sectors = volume.SectorCount();
  for (u64 first = 0; first < sectors; first += 16) {
    const u32 count = static_cast<u32>(std::min<u64>(16, sectors - first));
    reader->ScanSectors(&stats, first, volume.Bytes().data() + first * 2048, count);
  }
  reader->End_ScanFS();
}

void Write(const std::string& path, u8 selector, IFileSystem* reader) {
  fuzzing::FuzzStream saved;
  if (!reader->Save(&saved)) return;
  std::ofstream out(path, std::ios::binary);
  out.put(static_cast<char>(selector));
  out.write(reinterpret_cast<const char*>(saved.Bytes().data()), static_cast<std::streamsize>(saved.Bytes().size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: MakeStateSeeds IMAGE OUTDIR\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fuzzing::FuzzVolume volume(bytes.data(), bytes.size());
  const std::string out = std::string(argv[2]) + "/" + std::filesystem::path(argv[1]).stem().string();

  KUdfFileSystem udfQuick;
  udfQuick.SetVolume(&volume);
  udfQuick.BuildFileList(1);
  Write(out + "-udf-quick", 1, &udfQuick);
  KUdfFileSystem udfFull;
  udfFull.SetVolume(&volume);
  FullScan(&udfFull, volume);
  udfFull.BuildFileList(0);
  Write(out + "-udf-full", 1, &udfFull);

  KFatFileSystem fatQuick;
  fatQuick.SetVolume(&volume);
  fatQuick.BuildFileList(1);
  Write(out + "-fat-quick", 2, &fatQuick);
  KFatFileSystem fatFull;
  fatFull.SetVolume(&volume);
  FullScan(&fatFull, volume);
  fatFull.BuildFileList(0);
  Write(out + "-fat-full", 2, &fatFull);

  KFileSystemFactory factory;
  auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
  if (disc) {
    disc->SetVolume(&volume);
    disc->BuildFileList(-1);
    Write(out + "-disc-quick", 0, disc);
    FullScan(disc, volume);
    disc->BuildFileList(0);
    Write(out + "-disc-full", 0, disc);
    factory.DestroyFileSystem(disc);
  }
  return 0;
}
