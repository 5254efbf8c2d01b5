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
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"

namespace {

void Write(const std::string& path, u8 selector, IFileSystem* reader) {
  fuzzing::FuzzStream saved;
  if (!reader->Save(&saved)) return;
  std::ofstream out(path, std::ios::binary);
  out.put(static_cast<char>(selector));
  out.write(reinterpret_cast<const char*>(saved.Bytes().data()), static_cast<std::streamsize>(saved.Bytes().size()));
}

// The reader's state after a Quick Scan (name-quick) and after a Full Scan and its
// listing (name-full), each from a fresh reader.
template <typename Reader>
void WriteQuickAndFull(fuzzing::FuzzVolume& volume, const std::string& out, const char* name, u8 selector) {
  Reader quick;
  quick.SetVolume(&volume);
  quick.BuildFileList(1);
  Write(out + "-" + name + "-quick", selector, &quick);
  Reader full;
  kernel::ScanWholeMedium(&volume, {&full});
  full.BuildFileList(0);
  Write(out + "-" + name + "-full", selector, &full);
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

  WriteQuickAndFull<KUdfFileSystem>(volume, out, "udf", 1);
  WriteQuickAndFull<KFatFileSystem>(volume, out, "fat", 2);

  KFileSystemFactory factory;
  auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
  if (disc) {
    disc->SetVolume(&volume);
    disc->BuildFileList(-1);
    Write(out + "-disc-quick", 0, disc);
    kernel::ScanWholeMedium(&volume, {disc});
    disc->BuildFileList(0);
    Write(out + "-disc-full", 0, disc);
    factory.DestroyFileSystem(disc);
  }
  return 0;
}
