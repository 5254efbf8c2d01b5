// One run of sectors of a volume.
#pragma once

#include "Kernel/Base/Types.h"

struct SectorExtent {
  u64 start = 0;  // absolute sector number of the volume
  u32 count = 0;  // sectors
  // False for a run of the file that holds no recorded data (a hole of a sparse file,
  // or space allocated and never written): its bytes are zeros, its start means
  // nothing and it is never read.
  bool recorded = true;
};
