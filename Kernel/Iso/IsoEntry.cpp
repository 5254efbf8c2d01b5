#include "Kernel/Iso/IsoEntry.h"

#include "Kernel/Iso/IsoWalkBounds.h"

bool IsoEntryFitsMedium(const IsoEntry& entry, u64 mediumSectors) {
  if (mediumSectors == 0 || !entry.hasData) return true;
  if (entry.isDirectory) return entry.extent < mediumSectors;
  if (entry.dataLength == 0) return true;
  return static_cast<u64>(entry.extent) + IsoSectorsFor(entry.dataLength) <= mediumSectors;
}
