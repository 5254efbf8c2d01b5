// The Deep Scan reader's state record in a scan-result file, loaded over a small
// medium and used as the program uses a loaded reader: its description read, its tree
// built and walked, its files opened and read.
#include <cstddef>
#include <cstdint>

#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"
#include "support/TreeExercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Held for the whole run, so the registry looks for plug-ins once, not per input.
  static KRawScanMgr registry;
  static const u8 kMedium[2048 * 4] = {1, 2, 3};
  fuzzing::FuzzVolume volume(kMedium, sizeof(kMedium));
  KRawFileSystem reader;
  fuzzing::FuzzStream input(data, size);
  reader.Load(&input);
  reader.SetVolume(&volume);
  int count = 0;
  reader.GetFsCount(&count);
  FsInfo info;
  reader.GetFsInfo(0, &info);
  u32 bytesPerSector = 0;
  reader.GetSectorSize(&bytesPerSector);
  fuzzing::ExerciseReader(&reader, &reader.GetNodeTable(), 16, 4096);
  fuzzing::FuzzStream saved;
  reader.Save(&saved);
  return 0;
}
