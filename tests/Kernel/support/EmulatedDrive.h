// An emulated drive for tests and benches: ORVANE_CDROMn names image (empty: a drive
// without a disc) while the object lives, and the engine's device list is emptied when
// it goes, so that no device outlives its drive. And the record the device list makes
// for such a drive, to open a volume over it.
#pragma once

#include <cstdlib>
#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/Device/DeviceTypes.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/Volume/DeviceRecord.h"
#include "support/TestEnvironment.h"

namespace testsupport {

class EmulatedDrive {
 public:
  EmulatedDrive(int number, const std::string& image) : m_strVariable("ORVANE_CDROM" + std::to_string(number)) {
    SetEnvironment(m_strVariable, image);
  }
  ~EmulatedDrive() {
    EngineObjects::DeviceList().Clear();
    UnsetEnvironment(m_strVariable);
  }
  EmulatedDrive(const EmulatedDrive&) = delete;
  EmulatedDrive& operator=(const EmulatedDrive&) = delete;

 private:
  std::string m_strVariable;
};

// Optical drive number with a medium of sectors sectors, as the device list records it.
inline DeviceRecord OpticalDriveRecord(u64 sectors, int number = 0) {
  DeviceRecord record;
  DeviceRegion region{};
  region.deviceType = kDeviceTypeOptical;
  region.deviceNumber = number;
  region.sectorCount = sectors;
  record.regions.push_back(region);
  record.sectorCount = sectors;
  return record;
}

}  // namespace testsupport
