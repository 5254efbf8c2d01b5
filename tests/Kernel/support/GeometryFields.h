// VolumeGeometry is packed; tests compare its fields as plain values (binding a
// reference to a packed field is misaligned).
#pragma once

#include <tuple>

#include "Kernel/Device/VolumeGeometry.h"

inline std::tuple<u32, u32, u32, u32, u64, u64> GeometryFields(const VolumeGeometry& g) {
  u32 cylinders = g.cylinders, tracks = g.tracksPerCylinder, sectors = g.sectorsPerTrack, bytes = g.bytesPerSector;
  u64 total = g.totalSectors, units = g.total512Units;
  return {cylinders, tracks, sectors, bytes, total, units};
}
