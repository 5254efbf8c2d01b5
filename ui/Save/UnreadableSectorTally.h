// The bytes the volume gave as zeros while one file was read, because the drive refused
// their sectors: each sector counts once, however often the file's reads met it.
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Volume/RefusedSectors.h"

class UnreadableSectorTally {
 public:
  void Clear();
  // count sectors of sectorBytes each, from firstSector on, were given as zeros.
  void Add(u64 firstSector, u32 count, u32 sectorBytes);
  // The bytes of the sectors counted, at most fileSize: the last sector of a file is
  // seldom all its own.
  u64 Bytes(u64 fileSize) const;

 private:
  // Sectors of [firstSector, firstSector + count) counted before.
  u64 CountedAlready(u64 firstSector, u64 count) const;

  KRefusedSectors m_Sectors;
  u64 m_nBytes = 0;
};
