/*
 * Tests 32 raw bytes against the rules of a FAT directory entry and forms the 8.3 name of one.
 * IsValidDirEntry combines the tests: a long-name part is settled at once by cluster and sequence
 * number, while other entries go on to cluster, name, attributes, size and stamps. The functions
 * keep no state and read straight from the caller's bytes.
 */
#include "Kernel/Fat/FatDirEntry.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Base/AllZeros.h"

namespace fat {

namespace {

constexpr u32 kBaseNameBytes = 8;
constexpr u32 kExtensionBytes = 3;

bool ForbiddenShortByte(u8 b) {
  return b < 0x1A || b == 0xFF || (b != 0 && std::strchr("\"*/:<>?\\|", b) != nullptr);
}

// Days 1 to 31 pass whatever the month, so 31 February is plausible here, though
// DosDateTimeToFileTime refuses it. A date of 0 fails because its month is 0.
bool PlausibleDate(u16 date) {
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool PlausibleTime(u16 time) { return (time >> 11) < 24 && ((time >> 5) & 0x3F) < 60; }

bool AllBytesEqualFirst(const u8* p) {
  for (u32 i = 1; i < kDirEntryBytes; ++i) {
    if (p[i] != p[0]) return false;
  }
  return true;
}

}  // namespace

// Spaces may only trail within the 8 name bytes: "AB C" fails, while an extension of "T T" passes.
bool IsValidShortName(const FatDirEntry& entry) {
  const u8* p = entry.Bytes();
  bool spaceSeen = false;
  for (u32 i = 0; i < kShortNameBytes; ++i) {
    if (ForbiddenShortByte(p[i])) return false;
    if (i < kBaseNameBytes) {
      if (spaceSeen && p[i] != ' ') return false;
      if (p[i] == ' ') spaceSeen = true;
    }
  }
  return true;
}

bool IsValidLongName(const char* name) {
  if (!name || !*name) return false;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "\"?*|\\/:<>") == nullptr;
}

bool IsValidDirEntryTime(const FatDirEntry& entry) {
  if (entry.IsLongNamePart()) return true;
  const u16 ct = entry.CreationTime();
  const u16 cd = entry.CreationDate();
  // A creation date or time of 0 excuses the other half, whatever it holds; the write stamp below
  // gets no such exception.
  const bool creationOk = (PlausibleDate(cd) && PlausibleTime(ct)) || ct == 0 || cd == 0;
  if (!creationOk) return false;
  if (!PlausibleDate(entry.WriteDate()) || !PlausibleTime(entry.WriteTime())) return false;
  return (entry.Attributes() & kAttrReserved) == 0;
}

bool IsValidDirEntry(const FatDirEntry& entry, const DirEntryLimits& limits) {
  if (entry.IsLongNamePart()) {
    if (entry.ClusterLow() != 0) return false;
    const u8 first = entry.FirstByte();
    const u8 sequence = first & static_cast<u8>(~kLongNameLastPart);
    return first == kDeletedMark || (sequence >= 1 && sequence <= kLongNameMaxSequence);
  }
  const u32 cluster = entry.FirstCluster();
  if (limits.fatEntryCount != 0) {
    if (cluster >= limits.fatEntryCount) return false;
  } else if (cluster >= limits.volumeSectors) {
    return false;
  }
  if (cluster < 2 && entry.Size() != 0) return false;
  if (!IsValidShortName(entry)) return false;
  if (entry.Attributes() & kAttrReserved) return false;
  if (!(entry.Attributes() & kAttrVolumeLabel)) {
    if (limits.endSector != limits.dataStart && limits.bytesPerSector != 0) {
      // endSector counts as inside: dataStart 100 and endSector 199 span 100 sectors. A 1,000-byte
      // file in 512-byte sectors divides to 1, well below that.
      const u64 span = limits.endSector - limits.dataStart + 1;
      if (entry.Size() / limits.bytesPerSector >= span) return false;
    }
    if (entry.WriteTime() == 0 && entry.WriteDate() == 0 && entry.CreationDate() == 0 &&
        entry.CreationTime() == 0) {
      return false;
    }
  }
  return !AllBytesEqualFirst(entry.Bytes());
}

std::string ShortEntryName(const FatDirEntry& entry) {
  const u8* p = entry.Bytes();
  std::string name;
  for (u32 i = 0; i < kBaseNameBytes && p[i] != ' '; ++i) name += static_cast<char>(p[i]);
  // The first extension byte alone decides on the dot: "README" padded to 8 bytes with "TXT" gives
  // "README.TXT", with three spaces just "README".
  if (p[kEntryExtension] != ' ') {
    name += '.';
    for (u32 i = 0; i < kExtensionBytes && p[kEntryExtension + i] != ' '; ++i) {
      name += static_cast<char>(p[kEntryExtension + i]);
    }
  }
  if (!name.empty() && static_cast<u8>(name[0]) == kDeletedMark) name[0] = '_';
  return name;
}

// The second entry starts at byte 32, so at least 35 bytes must be readable, whatever sectorBytes
// the function below is given.
bool HasDotEntries(const u8* e) {
  return e[0] == '.' && e[1] == ' ' && e[32] == '.' && e[33] == '.' && e[34] == ' ';
}

bool OpensDirectoryOrIsLost(const u8* firstSector, u32 sectorBytes) {
  return HasDotEntries(firstSector) || IsAllZeros({firstSector, sectorBytes});
}

}  // namespace fat
