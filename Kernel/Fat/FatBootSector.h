// The fields of a FAT boot sector that the reader uses, read from the sector's first
// 512 bytes.
#pragma once

#include <span>

#include "Kernel/Base/Types.h"

namespace fat {

struct FatBootSector {
  u16 bytesPerSector = 0;
  u8 sectorsPerCluster = 0;
  u16 reservedSectors = 0;
  u8 fatCount = 0;
  u16 totalSectors16 = 0;
  u16 sectorsPerFat16 = 0;
  u32 totalSectors32 = 0;
  u32 sectorsPerFat32 = 0;
  u32 rootCluster = 0;

  // The 16-bit total when nonzero, else the 32-bit one.
  u32 TotalSectors() const { return totalSectors16 ? totalSectors16 : totalSectors32; }
};

// False when the span is shorter than a boot sector's 512 bytes.
bool ParseFatBootSector(std::span<const u8> sector, FatBootSector* out);

// 1 FAT12 or 6 FAT16 (tag at 54), 11 FAT32 (tag at 82), 7 NTFS (name at 3), else -1;
// tested in that order. -1 for a span shorter than 512 bytes.
int DetectFatType(std::span<const u8> sector);

}  // namespace fat
