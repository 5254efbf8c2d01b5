// A scan-result file as the program restores it: the container read field by field
// (signature, header, device identity, object count), the device match against a
// small device list, then the disc object's state record loaded over a small medium
// and used as the program uses a loaded result: its joined tree built and walked, its
// files opened and read, and the result saved again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "Kernel/support/EmulatedDrive.h"
#include "support/FuzzStream.h"
#include "support/FuzzVolume.h"
#include "support/TreeExercise.h"
#include "ui/Context/ScanResultRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Held for the whole run, so the registry looks for plug-ins once, not per input.
  static KRawScanMgr registry;
  static const u8 kMedium[2048 * 4] = {1, 2, 3};
  static const std::vector<DeviceRecord> kDrives = {testsupport::OpticalDriveRecord(4, 0),
                                                    testsupport::OpticalDriveRecord(5000, 1)};

  fuzzing::FuzzStream input(data, size);
  scanresult::ScanResultHeader header;
  DeviceRecord stored;
  if (!scanresult::ReadSignature(&input) || !scanresult::ReadHeaderFields(&input, &header) ||
      !scanresult::ReadDeviceIdentity(&input, &stored)) {
    return 0;
  }
  scanresult::FindMatchingDevices(kDrives, stored);
  i32 count = 0;
  if (scanresult::ReadObjectCount(&input, &count) != scanresult::ObjectCount::kRead) return 0;

  fuzzing::FuzzVolume volume(kMedium, sizeof(kMedium));
  KFileSystemFactory factory;
  for (i32 i = 0; i < count; ++i) {
    i32 typeId = 0;
    if (!scanresult::ReadI32(&input, &typeId) || typeId != kFileSystemOpticalDisc) break;
    auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(typeId));
    if (!disc) break;
    disc->SetVolume(&volume);
    if (!disc->Load(&input)) break;
    disc->SetVolume(&volume);
    fuzzing::ExerciseReader(disc, const_cast<KFileNodeTable*>(&disc->GetNodeTable()), 16, 4096);
    fuzzing::FuzzStream saved;
    disc->Save(&saved);
  }
  factory.DestroyAll();
  return 0;
}
