// Where the parts of the FAT file system being listed lie on the volume.
#pragma once

#include "Kernel/Base/Types.h"

namespace fat {

struct FatGeometry {
  i32 sectorsPerCluster = 0;
  i32 sectorsPerFat = 0;
  u64 fat1Start = 0;
  u64 fat2Start = 0;  // all ones with one FAT
  u64 rootStart = 0;
  i32 rootSectors = 0;
  u64 dataStart = 0;  // first sector of cluster 2
  // The last sector of a track's file system (Quick Scan), or the first sector after
  // a candidate (Full Scan).
  u64 endSector = 0;
};

}  // namespace fat
