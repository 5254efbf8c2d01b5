/*
 * Turns boot sectors and candidate records into what a FAT listing needs. ParseFat32Candidate
 * tests a sector, derives the file system's layout from it and looks up its label; the two
 * geometry functions bring a boot sector or a finished candidate into the same FatGeometry plus an
 * entry count. LoadFatTable then takes that geometry to read a table copy from the volume. Nothing
 * is kept between calls: results go out through the arguments, and kNoSector stands for a second
 * table that does not exist.
 */
#include "Kernel/Fat/FatBootReader.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "platform/Win32Error.h"
#include "Kernel/Base/Utilities.h"
#include "Kernel/Fat/FatBootSector.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/KFatTable.h"
#include "Kernel/Volume/VolumeIO.h"

namespace fat {

namespace {

bool IsPowerOfTwoClusterSize(u32 sectorsPerCluster) {
  return std::find(std::begin(kClusterSizes), std::end(kClusterSizes), sectorsPerCluster) !=
         std::end(kClusterSizes);
}

// The table size a FAT32 boot sector gives, 0 when its two fields disagree.
u32 Fat32TableSectors(const FatBootSector& boot) {
  // Either field may be the only one filled. With 0 and 1000 (16-bit, 32-bit) the size is 1000,
  // with 250 and 0 it is 250, and with 250 and 1000 it is 0, which IsAcceptableFat32Boot refuses.
  if (boot.sectorsPerFat16 == 0) return boot.sectorsPerFat32;
  if (boot.sectorsPerFat32 != 0 && boot.sectorsPerFat32 != boot.sectorsPerFat16) return 0;
  return boot.sectorsPerFat16;
}

bool IsAcceptableFat32Boot(const FatBootSector& boot) {
  if (!IsPowerOfTwoClusterSize(boot.sectorsPerCluster)) return false;
  if (boot.bytesPerSector != kSectorBytes) return false;
  if (boot.fatCount != 1 && boot.fatCount != 2) return false;
  const u32 total = boot.TotalSectors();
  if (total == 0 || Fat32TableSectors(boot) == 0) return false;
  // Cluster numbering starts at 2, and Fat32CandidateOf subtracts 2, so a smaller root cluster
  // would wrap. The upper bound is the cluster count of the whole file system: 8000 sectors at 8
  // per cluster need a root cluster below 1000.
  return boot.rootCluster > 1 && boot.rootCluster < total / boot.sectorsPerCluster;
}

FatFsInfo Fat32CandidateOf(const FatBootSector& boot, u32 sector) {
  const u32 sectorsPerFat = Fat32TableSectors(boot);
  FatFsInfo info;
  info.type = kTypeFat32;
  info.sectorsPerCluster = boot.sectorsPerCluster;
  info.startSector = sector;
  info.totalSectors = boot.TotalSectors();
  info.sectorsPerFat = sectorsPerFat;
  // Order on the medium: reserved sectors, table copies, clusters from number 2. A boot sector at
  // 63 with 32 reserved sectors, two tables of 1000 and 8 sectors per cluster puts the tables at
  // 95 and 1095 and the data at 2095; root cluster 5 then starts at 2095 + 8 * 3 = 2119.
  info.fat1Start = u64{sector} + boot.reservedSectors;
  info.fat2Start = boot.fatCount == 2 ? info.fat1Start + sectorsPerFat : kNoSector;
  info.dataStart = u64{sector} + boot.reservedSectors + u64{boot.fatCount} * sectorsPerFat;
  info.rootStart = info.dataStart + u64{boot.sectorsPerCluster} * (boot.rootCluster - 2);
  info.rootSectors = boot.sectorsPerCluster;
  return info;
}

}  // namespace

bool ParseFat32Candidate(const FatVolumeView& view, u32 sector, const u8* bootSector, FatFsInfo* out) {
  const std::span<const u8> bytes(bootSector, kBootSectorBytes);
  if (DetectFatType(bytes) != kTypeFat32) return false;
  FatBootSector boot;
  // The result needs no check: parsing fails only on a short span, and this one has the full
  // length. The caller must supply that many bytes.
  ParseFatBootSector(bytes, &boot);
  if (!IsAcceptableFat32Boot(boot)) return false;
  FatFsInfo info = Fat32CandidateOf(boot, sector);
  if (view.volumeSectors == 0) return false;
  if (info.rootStart + info.rootSectors > view.volumeSectors) return false;
  if (info.startSector + info.totalSectors > view.volumeSectors) return false;

  // Just the root directory's first cluster is searched, as no table is loaded yet to follow its
  // chain. A label that is absent, unreadable or too long does not reject the candidate.
  std::vector<u64> rootSectors;
  for (u64 s = info.rootStart; s < info.rootStart + info.rootSectors; ++s) rootSectors.push_back(s);
  std::string label;
  if (ReadFatVolumeLabel(view.volume, rootSectors, &label) && label.size() <= kMaxLabelChars) {
    info.label = label;
  }
  *out = std::move(info);
  return true;
}

bool GeometryFromBootSector(const u8* bootSector, u64 start, FatGeometry* geometry, u32* entryCount) {
  FatBootSector boot;
  ParseFatBootSector(std::span<const u8>(bootSector, kBootSectorBytes), &boot);
  const u32 total = boot.TotalSectors();
  // Without a cluster size no cluster can be placed.
  if (total == 0 || boot.sectorsPerCluster == 0) return false;
  const u32 sectorsPerFat = boot.sectorsPerFat32;
  geometry->sectorsPerCluster = boot.sectorsPerCluster;
  geometry->sectorsPerFat = static_cast<i32>(sectorsPerFat);
  geometry->fat1Start = start + boot.reservedSectors;
  geometry->fat2Start = boot.fatCount >= 2 ? geometry->fat1Start + sectorsPerFat : kNoSector;
  *entryCount = static_cast<u32>(std::min<u64>(u64{sectorsPerFat} * 512, kMaxEntries32));
  geometry->dataStart = start + boot.reservedSectors + u64{boot.fatCount} * sectorsPerFat;
  geometry->rootStart = geometry->dataStart + (boot.rootCluster - u64{2}) * boot.sectorsPerCluster;
  geometry->rootSectors = boot.sectorsPerCluster;
  geometry->endSector = start + total - 1;
  return true;
}

namespace {

// The factors fit table sectors of 2048 bytes: 1024 two-byte entries, 512 four-byte ones, or 4096
// / 3 of 12 bits. Multiplying before dividing keeps entries that straddle sectors, so two FAT12
// sectors give 2730. Without a table size, 8000 sectors at 8 per cluster give 1002, the extra two
// being the reserved numbers 0 and 1.
u64 TableEntriesOf(const FatFsInfo& info, u64 clusterSectors) {
  const u64 sectorsPerFat = info.sectorsPerFat;
  if (sectorsPerFat == 0) {
    // A candidate rebuilt from directories: every cluster it spans.
    return std::min<u64>(info.totalSectors / clusterSectors + 2, kMaxEntries32);
  }
  if (info.type == kTypeFat16) return std::min<u64>(sectorsPerFat * 1024, kMaxEntries16);
  if (info.type == kTypeFat12) return std::min<u64>(sectorsPerFat * 4096 / 3, kMaxEntries12);
  return std::min<u64>(sectorsPerFat * 512, kMaxEntries32);
}

}  // namespace

void GeometryFromFsInfo(const FatFsInfo& info, FatGeometry* geometry, u32* entryCount) {
  // A cluster size of 0 becomes 1 here, whereas GeometryFromBootSector refuses it.
  geometry->sectorsPerCluster = info.sectorsPerCluster != 0 ? info.sectorsPerCluster : 1;
  geometry->sectorsPerFat = static_cast<i32>(info.sectorsPerFat);
  geometry->fat1Start = info.fat1Start;
  geometry->fat2Start = info.fat2Start;
  geometry->rootStart = info.rootStart;
  geometry->rootSectors = static_cast<i32>(info.rootSectors);
  geometry->dataStart = info.dataStart;
  geometry->endSector = info.startSector + info.totalSectors;
  *entryCount = static_cast<u32>(TableEntriesOf(info, geometry->ClusterSectors()));
}

void LoadFatTable(const FatVolumeView& view, const FatGeometry& geometry, KFatTable* table) {
  // Emptied first, so that every early return leaves no table from an earlier load.
  table->Free();
  if (geometry.sectorsPerFat <= 0 || !view.volume || view.bytesPerSector == 0) return;
  const u64 sectorsPerFat = static_cast<u64>(geometry.sectorsPerFat);
  for (const u64 start : {geometry.fat1Start, geometry.fat2Start}) {
    // The copy must lie on the volume, which also bounds the table's size.
    const bool placed = start > 0 && start < view.volumeSectors && start + sectorsPerFat > 0 &&
                        start + sectorsPerFat < view.volumeSectors;
    if (!placed) continue;
    u8* buffer = table->Allocate(sectorsPerFat * view.bytesPerSector);
    if (!buffer) return;
    // A read error ends the load; copy 2 gets its turn only when copy 1 is not placed or fails a
    // check.
    if (view.volume->ReadSectors(start, buffer, static_cast<u32>(sectorsPerFat)) != platform::kErrorSuccess) {
      table->Free();
      return;
    }
    if (table->CheckSignature() && table->CheckChains()) return;
    table->Free();
  }
}

bool ReadFatVolumeLabel(IVolumeIO* volume, const std::vector<u64>& sectors, std::string* label) {
  VolumeGeometry geometry{};
  if (!volume || volume->GetGeometry(&geometry) != platform::kErrorSuccess) return false;
  // Only the entries of the stated sector size are looked at, but a read delivers a
  // whole sector of kSectorBytes.
  const u32 bytesPerSector = std::min(geometry.bytesPerSector, kSectorBytes);
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[kSectorBytes]);
  if (!buffer) return false;
  for (const u64 sector : sectors) {
    if (sector >= geometry.totalSectors) return false;
    if (volume->ReadSectors(sector, buffer.get(), 1) != platform::kErrorSuccess) return false;
    for (u32 at = 0; at + kDirEntryBytes <= bytesPerSector; at += kDirEntryBytes) {
      const FatDirEntry entry(buffer.get() + at);
      // Long-name parts must go first: their attribute value includes the volume-label bit and
      // would pass the test below.
      if (entry.IsLongNamePart() || entry.FirstByte() == kDeletedMark) continue;
      // A zero first byte ends the directory, so later entries and sectors are not looked at.
      if (entry.FirstByte() == 0) return false;
      if (entry.Attributes() & kAttrVolumeLabel) {
        std::string text(reinterpret_cast<const char*>(entry.Bytes()), 11);
        TrimBlanks(&text);
        *label = text;
        return true;
      }
    }
  }
  return false;
}

}  // namespace fat
