// How the Deep Scan sizes a file whose recogniser left the size open: from where a
// later found file begins, or from the end of the medium, within the size limits of
// the file's type. Pure arithmetic, saturating instead of overflowing.
#pragma once

#include <cstdint>

#include "IRawFileType.h"
#include "Kernel/Base/Types.h"

// What the limits record holds before a type is asked: a type that answers without
// writing it leaves no minimum and no maximum.
inline constexpr RawSizeLimits kRawNoSizeLimits{0, INT64_MAX};

// Whether a file found at nextStart ends a size-open file that starts at openStart.
// Only a file that begins after it does; one that begins at or before it (a later
// type in registry order, or a file reported only when it closed) says nothing about
// where the open file ends.
bool EndsOpenHit(u64 openStart, u64 nextStart);

// (nextStart - openStart) sectors of bytesPerSector bytes, raised to the minimum and
// then lowered to the maximum. Never negative.
i64 SizeOpenHitBeforeNext(u64 openStart, u64 nextStart, u32 bytesPerSector,
                          const RawSizeLimits& limits);

// From openStart to the end of a medium of totalSectors, lowered to the maximum (no
// minimum: the medium ends there). A start at or past the end gives 0.
i64 SizeOpenHitAtEnd(u64 openStart, u64 totalSectors, u32 bytesPerSector,
                     const RawSizeLimits& limits);

// sectors x bytesPerSector, or INT64_MAX when that does not fit.
i64 SectorsToBytes(u64 sectors, u32 bytesPerSector);
