// Where the parts of the FAT file system being listed lie on the volume, and the
// cluster arithmetic over it.
#pragma once

#include "Kernel/Base/Types.h"

class KFatTable;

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

  // The cluster size, never below 1.
  u32 ClusterSectors() const { return sectorsPerCluster > 0 ? static_cast<u32>(sectorsPerCluster) : 1; }
  // The first sector of cluster (2 and up).
  u64 ClusterStart(u32 cluster) const;
  // Clusters that lie, at least in part, on a volume of volumeSectors; later ones are
  // never read.
  u64 ClustersOnMedium(u64 volumeSectors) const;
};

// True when next ends a chain of the table: out of the table's range, or an end
// mark of its type.
bool IsChainEnd(const KFatTable& table, u32 next);

}  // namespace fat
