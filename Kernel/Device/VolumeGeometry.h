// Geometry of a volume, as the readers expect it.
#pragma once

#include "Kernel/Base/Types.h"

#pragma pack(push, 1)
struct VolumeGeometry {
  u32 cylinders;
  u32 tracksPerCylinder;
  u32 sectorsPerTrack;
  u32 bytesPerSector;
  u64 totalSectors;
  u64 total512Units;
};
#pragma pack(pop)
static_assert(sizeof(VolumeGeometry) == 32);
