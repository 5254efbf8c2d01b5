// The bounds both directory walks keep (the Quick Scan's listing of a track and the
// Full Scan's rebuild): the sectors a length takes, the sectors one directory takes,
// and the directory sectors one walk may read.
#pragma once

#include <algorithm>

#include "Kernel/Base/Types.h"
#include "Kernel/Iso/IsoConstants.h"

inline u64 IsoSectorsFor(u64 bytes) { return (bytes + iso::kSectorSize - 1) / iso::kSectorSize; }

// A directory's own entry lies in its first sector, so a directory takes that sector
// whatever length it is given: a length of 0 is damage, and so is one beyond the cap.
inline u64 IsoDirectorySectors(u32 dataLength) {
  return std::max<u64>(1, IsoSectorsFor(std::min<u64>(dataLength, iso::kMaxDirectoryBytes)));
}

// The directory sectors one walk may read: as many as the medium has, when that is known.
inline u64 IsoDirectorySectorBudget(u64 mediumSectors) {
  return mediumSectors != 0 ? mediumSectors : iso::kUnknownMediumSectorBudget;
}
