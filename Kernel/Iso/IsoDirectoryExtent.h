// Where a directory lies, as the Full Scan learns it before reading the directory:
// from the sieve (the directory's own entry), from a parent's record, or from a
// volume descriptor's root record.
#pragma once

#include "Kernel/Base/Types.h"

struct IsoDirectoryExtent {
  u32 sector;  // the directory's first sector
  u32 size;    // its data length in bytes, as the record that gave it says
};
