// The records of the device list.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Device/DeviceTypes.h"

class IVolumeIO;

constexpr int kVolumeTypePhysical = 256;
constexpr int kPartitionTypeOptical = -1;

#pragma pack(push, 1)
struct DeviceRegion {
  u32 reserved0;
  i32 deviceType;    // 4 = optical drive
  i32 deviceNumber;  // the N of the drive's device path
  u32 reserved1;
  u64 startSector;   // 0 for a whole optical medium
  u64 reserved2;
  u64 sectorCount;
};
#pragma pack(pop)
static_assert(sizeof(DeviceRegion) == 40);

struct DeviceRecord {
  i32 type = kVolumeTypePhysical;
  i32 partitionType = kPartitionTypeOptical;
  std::string drive;  // "X:", or empty when no letter maps to the device
  std::string label;
  std::vector<DeviceRegion> regions;
  u64 sectorCount = 0;
  i32 reserved = 0;
  IVolumeIO* volume = nullptr;  // owned by the device list
};
