/*
 * Adds up the bytes of refused sectors met while one file is read, keeping the sectors seen so
 * that repeated reads add nothing.
 */
#include "ui/Save/UnreadableSectorTally.h"

#include <algorithm>

void UnreadableSectorTally::Clear() {
  m_Sectors.Clear();
  m_nBytes = 0;
}

void UnreadableSectorTally::Add(u64 firstSector, u32 count, u32 sectorBytes) {
  // Keeps the range's end from passing kNone.
  const u64 sectors = std::min<u64>(count, KRefusedSectors::kNone - firstSector);
  if (sectors == 0) return;
  // Counted before the range is added: after sectors 100 to 107, a report of 104 to 111 adds only
  // four.
  m_nBytes += (sectors - CountedAlready(firstSector, sectors)) * sectorBytes;
  m_Sectors.Add(firstSector, sectors);
}

u64 UnreadableSectorTally::Bytes(u64 fileSize) const { return std::min(m_nBytes, fileSize); }

u64 UnreadableSectorTally::CountedAlready(u64 firstSector, u64 count) const {
  const u64 end = firstSector + count;
  u64 counted = 0;
  for (u64 sector = firstSector; sector < end;) {
    const KRefusedSectors::Range range = m_Sectors.NextFrom(sector);
    if (range.begin >= end) break;
    const u64 to = std::min(end, range.end);
    counted += to - std::max(sector, range.begin);
    sector = to;
  }
  return counted;
}
