// How an optical device works out its geometry from what the drive answered: the
// medium length, the capacity from READ CAPACITY, and the drive-geometry query.
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Device/VolumeGeometry.h"
#include "platform/Device/DeviceHandle.h"

struct DriveAnswers {
  u64 lengthSectors = 0;  // medium length / 2048; 0 when the length query failed
  u64 capacity = 0;       // last block + 1; the length when READ CAPACITY failed
  // Null when the drive-geometry query failed.
  const platform::DiskGeometry* driveGeometry = nullptr;
};

VolumeGeometry ComputeDriveGeometry(const DriveAnswers& answers);
