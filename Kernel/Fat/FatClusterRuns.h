// The sector runs of a file's clusters, followed through the table.
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatGeometry.h"
#include "Kernel/Stream/KExtentList.h"

class KFatTable;

namespace fat {

// Follows the chain from firstCluster for the clusters size bytes need (clusters of
// sectorsPerCluster x bytesPerSector bytes); runs that follow one another merge.
// When the chain ends early (an entry of 0, 1 or not below the entry count) the rest
// of the file is taken to follow the last cluster contiguously. The walk is bounded
// by the clusters the size needs, so a looping chain ends too. 1, or 0 when
// firstCluster cannot hold data (below 2), the geometry has no cluster size, or
// there is no memory for the runs.
int BuildClusterRuns(const KFatTable& table, const FatGeometry& geometry, u32 bytesPerSector,
                     u32 firstCluster, u64 size, KExtentList* runs);

}  // namespace fat
