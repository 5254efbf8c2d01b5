#include "Kernel/Iso/IsoEntry.h"

#include "Kernel/Iso/IsoConstants.h"

bool IsoEntryFitsMedium(const IsoEntry& entry, u64 mediumSectors) {
  if (mediumSectors == 0 || !entry.hasData) return true;
  if (entry.isDirectory) return entry.extent < mediumSectors;
  if (entry.dataLength == 0) return true;
  const u64 sectors = (static_cast<u64>(entry.dataLength) + iso::kSectorSize - 1) / iso::kSectorSize;
  return static_cast<u64>(entry.extent) + sectors <= mediumSectors;
}
