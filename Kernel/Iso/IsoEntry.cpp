/*
 * Bounds and size arithmetic for entries the walkers find, done in 64 bits so that extents and
 * lengths near 2^32 do not wrap.
 */
#include "Kernel/Iso/IsoEntry.h"

#include "Kernel/Iso/IsoWalkBounds.h"

u64 IsoEntry::Size() const {
  if (sections.empty()) return dataLength;
  u64 total = 0;
  for (const IsoFileSection& section : sections) total += section.length;
  return total;
}

bool IsoRunFitsMedium(u32 extent, u64 length, u64 mediumSectors) {
  if (length == 0) return true;
  // One past the last sector: 4096 bytes at extent 100 give 102, which still fits a medium of 102
  // sectors.
  const u64 end = u64{extent} + IsoSectorsFor(length);
  if (end > (u64{1} << 32)) return false;
  return mediumSectors == 0 || end <= mediumSectors;
}

bool IsoEntryFitsMedium(const IsoEntry& entry, u64 mediumSectors) {
  if (!entry.hasData) return true;
  if (entry.isDirectory) return mediumSectors == 0 || entry.extent < mediumSectors;
  if (entry.sections.empty()) return IsoRunFitsMedium(entry.extent, entry.dataLength, mediumSectors);
  for (const IsoFileSection& section : entry.sections) {
    if (!IsoRunFitsMedium(section.extent, section.length, mediumSectors)) return false;
  }
  return true;
}

// With extent 100 and length 4096, the next section must start at 102. An empty list or a single
// section counts as one run.
bool IsoSectionsAreOneRun(const std::vector<IsoFileSection>& sections) {
  for (size_t i = 0; i + 1 < sections.size(); ++i) {
    if (sections[i].length % iso::kSectorSize != 0) return false;
    if (u64{sections[i + 1].extent} != u64{sections[i].extent} + sections[i].length / iso::kSectorSize) return false;
  }
  return true;
}
