/*
 * Wraps a volume read so that a failure zeroes the whole buffer, while the caller still gets the
 * failure code.
 */
#include "Kernel/Volume/SectorsOrZeros.h"

#include <cstring>

#include "platform/Win32Error.h"
#include "Kernel/Volume/VolumeIO.h"

int ReadSectorsOrZeros(IVolumeIO* volume, u64 firstSector, u8* buffer, u32 count, u32 sectorBytes) {
  const int result = volume->ReadSectors(firstSector, buffer, count);
  // Widened first, so the product does not wrap at 32 bits.
  if (result != platform::kErrorSuccess) std::memset(buffer, 0, u64{count} * sectorBytes);
  return result;
}
