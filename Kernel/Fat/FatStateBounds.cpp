#include "Kernel/Fat/FatStateBounds.h"

#include <algorithm>
#include <iterator>

#include "Kernel/Fat/FatConstants.h"

namespace fat {

namespace {

bool IsClusterSize(i64 sectorsPerCluster) {
  return sectorsPerCluster == 0 ||
         std::find(std::begin(kClusterSizes), std::end(kClusterSizes), sectorsPerCluster) !=
             std::end(kClusterSizes);
}

// A start that is either absent (all ones) or a sector of the medium.
bool IsOptionalSector(u64 sector, u64 mediumSectors) { return sector == kNoSector || sector < mediumSectors; }

// A listing rebuilds a FAT32 root in the cluster before the data area, which may start
// up to a cluster before the medium does; the start is then kept as a negative number.
bool IsListedRootStart(u64 sector, u64 mediumSectors) {
  const u64 largestCluster = kClusterSizes[std::size(kClusterSizes) - 1];
  return sector < mediumSectors || sector >= ~u64{0} - (largestCluster - 1);
}

}  // namespace

bool FatCandidateFitsMedium(const FatFsInfo& info, u64 mediumSectors) {
  return IsClusterSize(info.sectorsPerCluster) && info.startSector < mediumSectors &&
         info.totalSectors <= mediumSectors && info.dataStart <= mediumSectors &&
         IsOptionalSector(info.rootStart, mediumSectors) && info.rootSectors <= kMaxRootSectors &&
         info.sectorsPerFat <= kMaxSectorsPerFat && IsOptionalSector(info.fat1Start, mediumSectors) &&
         IsOptionalSector(info.fat2Start, mediumSectors);
}

bool FatGeometryFitsMedium(const FatGeometry& geometry, u64 mediumSectors) {
  return IsClusterSize(geometry.sectorsPerCluster) && geometry.sectorsPerFat >= 0 &&
         static_cast<u64>(geometry.sectorsPerFat) <= kMaxSectorsPerFat && geometry.rootSectors >= 0 &&
         static_cast<u64>(geometry.rootSectors) <= kMaxRootSectors && geometry.dataStart <= mediumSectors &&
         IsListedRootStart(geometry.rootStart, mediumSectors) && IsOptionalSector(geometry.fat1Start, mediumSectors) &&
         IsOptionalSector(geometry.fat2Start, mediumSectors) && geometry.endSector <= 2 * mediumSectors;
}

}  // namespace fat
