/*
 * Decodes a raw boot sector in two independent ways: one function copies out the numeric fields,
 * the other names the file system from its text tags. Neither judges whether the values make
 * sense; that is left to the caller.
 */
#include "Kernel/Fat/FatBootSector.h"

#include <cstring>

#include "Kernel/Fat/FatBytes.h"
#include "Kernel/Fat/FatConstants.h"

namespace fat {

namespace {

// The array type admits only literals of eight characters plus the terminator, which is not
// compared. The caller must have checked the sector's length.
bool TagAt(std::span<const u8> sector, u32 offset, const char (&tag)[9]) {
  return std::memcmp(sector.data() + offset, tag, 8) == 0;
}

}  // namespace

bool ParseFatBootSector(std::span<const u8> sector, FatBootSector* out) {
  if (sector.size() < kBootSectorBytes) return false;
  const u8* p = sector.data();
  out->bytesPerSector = ReadLe16(p + kBootBytesPerSector);
  out->sectorsPerCluster = p[kBootSectorsPerCluster];
  out->reservedSectors = ReadLe16(p + kBootReservedSectors);
  out->fatCount = p[kBootFatCount];
  out->totalSectors16 = ReadLe16(p + kBootTotalSectors16);
  out->sectorsPerFat16 = ReadLe16(p + kBootSectorsPerFat16);
  out->totalSectors32 = ReadLe32(p + kBootTotalSectors32);
  out->sectorsPerFat32 = ReadLe32(p + kBootSectorsPerFat32);
  out->rootCluster = ReadLe32(p + kBootRootCluster);
  return true;
}

// Tags must match exactly, padding blanks included.
int DetectFatType(std::span<const u8> sector) {
  if (sector.size() < kBootSectorBytes) return kTypeNone;
  if (TagAt(sector, kBootFat1216Tag, "FAT12   ")) return kTypeFat12;
  if (TagAt(sector, kBootFat1216Tag, "FAT16   ")) return kTypeFat16;
  if (TagAt(sector, kBootFat32Tag, "FAT32   ")) return kTypeFat32;
  if (TagAt(sector, kBootOemName, "NTFS    ")) return kTypeNtfs;
  return kTypeNone;
}

}  // namespace fat
