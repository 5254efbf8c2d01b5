// The ISO9660 and Joliet reader's state record in a scan-result file, loaded over a
// small medium and used as the program uses a loaded reader: its tree is built and
// walked, its files opened and read. The first input byte picks ISO9660 or Joliet.
#include <cstddef>
#include <cstdint>

#include "Kernel/Iso/IsoFileSystem.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"
#include "support/TreeExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const u8 kMedium[2048 * 4] = {1, 2, 3};
  fuzzing::FuzzVolume volume(kMedium, sizeof(kMedium));
  KIsoFileSystem reader(data[0] & 1);
  reader.SetVolume(&volume);
  fuzzing::FuzzStream input(data + 1, size - 1);
  reader.Load(&input);
  int count = 0;
  reader.GetFsCount(&count);
  fuzzing::ExerciseReader(&reader, reader.GetNodeTable(), 16, 4096);
  // A Quick Scan after a load must not trip over what the load left.
  reader.BuildFileList(1);
  return 0;
}
