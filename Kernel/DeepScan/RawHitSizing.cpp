/*
 * Turns sector distances into byte sizes for files left open, held to their type's limits and
 * never negative.
 */
#include "Kernel/DeepScan/RawHitSizing.h"

i64 SectorsToBytes(u64 sectors, u32 bytesPerSector) {
  if (bytesPerSector == 0) return 0;
  // Dividing the limit tests the product without computing it, so nothing overflows.
  if (sectors > static_cast<u64>(INT64_MAX) / bytesPerSector) return INT64_MAX;
  return static_cast<i64>(sectors * bytesPerSector);
}

bool EndsOpenHit(u64 openStart, u64 nextStart) { return nextStart > openStart; }

i64 SizeOpenHitBeforeNext(u64 openStart, u64 nextStart, u32 bytesPerSector,
                          const RawSizeLimits& limits) {
  i64 size = nextStart > openStart ? SectorsToBytes(nextStart - openStart, bytesPerSector) : 0;
  // The minimum goes first so that the maximum wins a conflict: minimum 4096 with maximum 1000
  // gives 1000.
  if (size < limits.minimum) size = limits.minimum;
  if (size > limits.maximum) size = limits.maximum;
  return size < 0 ? 0 : size;
}

i64 SizeOpenHitAtEnd(u64 openStart, u64 totalSectors, u32 bytesPerSector,
                     const RawSizeLimits& limits) {
  i64 size = totalSectors > openStart ? SectorsToBytes(totalSectors - openStart, bytesPerSector) : 0;
  if (size > limits.maximum) size = limits.maximum;
  return size < 0 ? 0 : size;
}
