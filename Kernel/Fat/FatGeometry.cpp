/*
 * Turns cluster numbers into sectors and tells where a cluster chain stops.
 */
#include "Kernel/Fat/FatGeometry.h"

#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/KFatTable.h"

namespace fat {

u64 FatGeometry::ClusterStart(u32 cluster) const {
  return dataStart + static_cast<u64>(sectorsPerCluster) * (cluster - u64{2});
}

// Gives one past the last cluster number: with dataStart 1000, 8-sector clusters and 1020 sectors,
// 20 sectors round up to 3 clusters, numbered 2 to 4, so 5.
u64 FatGeometry::ClustersOnMedium(u64 volumeSectors) const {
  const u64 clusterSectors = ClusterSectors();
  if (volumeSectors <= dataStart) return 2;
  return (volumeSectors - dataStart + clusterSectors - 1) / clusterSectors + 2;
}

bool IsChainEnd(const KFatTable& table, u32 next) {
  if (next < 2 || next >= table.GetEntryCount()) return true;
  switch (table.GetType()) {
    case kTypeFat12:
      return next > kEndMarkAbove12;
    case kTypeFat16:
      return next > kEndMarkAbove16;
    default:
      return next >= kChainEndFrom;
  }
}

}  // namespace fat
