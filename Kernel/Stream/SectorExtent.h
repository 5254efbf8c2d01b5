// One run of sectors of a volume.
#pragma once

#include "Kernel/Base/Types.h"

struct SectorExtent {
  u64 start = 0;  // absolute sector number of the volume
  u32 count = 0;  // sectors
};
