/*
 * Judges a raw sector by its first record, which must name that very sector as its extent, and
 * counts the records that follow.
 */
#include "Kernel/Iso/IsoDirectorySieve.h"

#include "Kernel/Iso/IsoRecords.h"

bool IsoOpensOwnDirectory(std::span<const u8> sector, u64 sectorNumber, IsoDirectoryRecord* first) {
  // Extents are 32-bit, so a higher sector number can match none.
  if (sectorNumber > 0xFFFFFFFFull) return false;
  if (IsoDirectoryRecord::Parse(sector, 0, first) != IsoDirectoryRecord::kRecord) return false;
  return first->extent == sectorNumber;
}

bool IsoIsDirectoryStart(std::span<const u8> sector, u64 sectorNumber, u32 maxYearsSince1900, u32* dataLength) {
  IsoDirectoryRecord record;
  if (!IsoOpensOwnDirectory(sector, sectorNumber, &record)) return false;
  if (!record.date.IsPlausible(maxYearsSince1900)) return false;
  if (dataLength) *dataLength = record.dataLength;
  return true;
}

u32 IsoCountRecords(std::span<const u8> sector) {
  u32 count = 0;
  size_t offset = 0;
  while (offset < sector.size()) {
    const size_t length = sector[offset];
    // A zero length ends the count; stepping over it would never advance.
    if (length == 0 || length > sector.size() - offset) break;
    ++count;
    offset += length;
  }
  return count;
}
