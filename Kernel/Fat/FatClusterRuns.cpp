/*
 * Turns a file's cluster chain into sector runs in the caller's list, which is emptied first.
 * BuildClusterRuns finds each cluster and AppendSectors joins it to the run before it where the
 * two touch. After a failure for lack of memory the list may still hold the runs gathered so far.
 */
#include "Kernel/Fat/FatClusterRuns.h"

#include <algorithm>

#include "Kernel/Fat/KFatTable.h"

namespace fat {

namespace {

// Appends count sectors from start, merging with the last run when they follow it and
// splitting where a run's 32-bit count would overflow.
int AppendSectors(KExtentList* runs, u64 start, u64 count) {
  while (count > 0) {
    if (!runs->IsEmpty()) {
      SectorExtent& last = runs->Back();
      // A run already at the 32-bit limit takes no more, so the sectors go into a new one.
      if (last.start + last.count == start && last.count < UINT32_MAX) {
        const u64 room = UINT32_MAX - last.count;
        const u64 add = std::min(room, count);
        last.count += static_cast<u32>(add);
        start += add;
        count -= add;
        continue;
      }
    }
    const u32 piece = static_cast<u32>(std::min<u64>(count, UINT32_MAX));
    if (!runs->Add(start, piece)) return 0;
    start += piece;
    count -= piece;
  }
  return 1;
}

}  // namespace

int BuildClusterRuns(const KFatTable& table, const FatGeometry& geometry, u32 bytesPerSector,
                     u32 firstCluster, u64 size, KExtentList* runs) {
  runs->Clear();
  if (geometry.sectorsPerCluster <= 0 || bytesPerSector == 0 || firstCluster < 2) return 0;
  const u64 spc = static_cast<u64>(geometry.sectorsPerCluster);
  const u64 clusterBytes = spc * bytesPerSector;
  // Rounded up: 5000 bytes in clusters of 4096 need 2. A size of 0 needs none and succeeds with an
  // empty list.
  const u64 needed = (size + clusterBytes - 1) / clusterBytes;
  u32 cluster = firstCluster;
  for (u64 got = 0; got < needed;) {
    if (!AppendSectors(runs, geometry.dataStart + spc * (cluster - u64{2}), spc)) return 0;
    ++got;
    // Leaves before the last cluster's table entry is read, so its end mark is not taken for a
    // broken chain.
    if (got == needed) break;
    const u32 next = table.GetEntry(cluster);
    if (next == 0 || next == 1 || next >= table.GetEntryCount()) {
      // At least one cluster has been added by now, so Back() exists. With 5 needed, 2 found and 8
      // sectors each, 24 sectors are appended.
      return AppendSectors(runs, runs->Back().start + runs->Back().count, (needed - got) * spc);
    }
    cluster = next;
  }
  return 1;
}

}  // namespace fat
