// What every FAT walker needs of the volume: the volume itself, its sector size and
// its sector count (both 0 when the volume gives no geometry).
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatConstants.h"

class IVolumeIO;

namespace fat {

struct FatVolumeView {
  IVolumeIO* volume = nullptr;
  u32 bytesPerSector = 0;
  u64 volumeSectors = 0;

  u32 EntriesPerSector() const { return bytesPerSector / kDirEntryBytes; }
};

// How a walk over directories ended. Cancelled walks keep what they made.
enum class [[nodiscard]] FatWalk { kDone, kCancelled, kOutOfMemory };

}  // namespace fat
