// Boot sectors, the geometry they give, loading the table, and the volume label.
#include <algorithm>
#include <memory>
#include <new>
#include <span>

#include "Kernel/Base/Result.h"
#include "Kernel/Base/Utilities.h"
#include "Kernel/Fat/FatBootSector.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace fat;

namespace {

// Accepts just the sizes listed in kClusterSizes.
bool IsPowerOfTwoClusterSize(u32 spc) {
  return std::find(std::begin(kClusterSizes), std::end(kClusterSizes), spc) != std::end(kClusterSizes);
}

}  // namespace

// Tests the fields of the sector itself first, then the places they give against the volume, and
// reads from the volume only for the label. out is written on success alone.
int KFatFileSystem::ParseFat32BootSector(u32 sector, const u8* bootSector, FatFsInfo* out) {
  const std::span<const u8> bytes(bootSector, kBootSectorBytes);
  if (DetectFatType(bytes) != kTypeFat32) return 0;
  FatBootSector boot;
  ParseFatBootSector(bytes, &boot);
  if (!IsPowerOfTwoClusterSize(boot.sectorsPerCluster)) return 0;
  if (boot.bytesPerSector != kSectorBytes) return 0;
  if (boot.fatCount != 1 && boot.fatCount != 2) return 0;
  const u32 total = boot.TotalSectors();
  if (total == 0) return 0;
  u32 sectorsPerFat = boot.sectorsPerFat32;
  // FAT32 normally leaves the 16-bit size at 0. When it is set, it is used, provided the 32-bit
  // one is 0 or agrees with it.
  if (boot.sectorsPerFat16 != 0) {
    if (boot.sectorsPerFat32 != 0 && boot.sectorsPerFat32 != boot.sectorsPerFat16) return 0;
    sectorsPerFat = boot.sectorsPerFat16;
  }
  if (sectorsPerFat == 0) return 0;
  // Cluster numbers begin at 2. With 4000 sectors in clusters of 4, a root cluster from 2 to 999
  // passes.
  if (boot.rootCluster <= 1 || boot.rootCluster >= total / boot.sectorsPerCluster) return 0;

  FatFsInfo info;
  info.type = kTypeFat32;
  info.sectorsPerCluster = boot.sectorsPerCluster;
  info.startSector = sector;
  info.totalSectors = total;
  info.sectorsPerFat = sectorsPerFat;
  // The order is reserved sectors, FAT copies, data. For a start at 1000 with 32 reserved sectors,
  // two copies of 100 sectors, clusters of 4 and root cluster 5, copy 1 is at 1032, copy 2 at
  // 1132, the data at 1232 and the root at 1232 + 4 * 3 = 1244.
  info.fat1Start = u64{sector} + boot.reservedSectors;
  info.fat2Start = boot.fatCount == 2 ? info.fat1Start + sectorsPerFat : kNoSector;
  info.dataStart = u64{sector} + boot.reservedSectors + u64{boot.fatCount} * sectorsPerFat;
  info.rootStart = info.dataStart + u64{boot.sectorsPerCluster} * (boot.rootCluster - 2);
  info.rootSectors = boot.sectorsPerCluster;

  // A count of 0 means that the volume gave no geometry, so there is nothing to measure the file
  // system against.
  if (m_nVolumeSectors == 0) return 0;
  // Both sums are the first sector after the area, so ending exactly at the end of the volume is
  // allowed.
  if (info.rootStart + info.rootSectors > m_nVolumeSectors) return 0;
  if (info.startSector + info.totalSectors > m_nVolumeSectors) return 0;

  std::vector<u64> rootSectors;
  for (u64 s = info.rootStart; s < info.rootStart + info.rootSectors; ++s) rootSectors.push_back(s);
  std::string label;
  // The label is optional: a candidate whose label is absent, unreadable or too long is still
  // accepted, without one.
  if (ReadFatVolumeLabel(m_pVolume, rootSectors, &label) && label.size() <= kMaxLabelChars) {
    info.label = label;
  }
  *out = std::move(info);
  return 1;
}

int KFatFileSystem::SetGeometryFromBootSector(const u8* bootSector, u64 start) {
  // The caller sets the type first. Both refusals come before any field of the geometry is
  // changed.
  if (m_Fat.GetType() != kTypeFat32) return kernel::kResultInvalidParameter;
  FatBootSector boot;
  ParseFatBootSector(std::span<const u8>(bootSector, kBootSectorBytes), &boot);
  const u32 total = boot.TotalSectors();
  // Without a cluster size no cluster can be placed.
  if (total == 0 || boot.sectorsPerCluster == 0) return kernel::kResultInvalidParameter;
  // A size of 0 here gives an entry count of 0, and LoadFat then leaves the reader without a
  // table.
  const u32 spf = boot.sectorsPerFat32;
  m_Geometry.sectorsPerCluster = boot.sectorsPerCluster;
  m_Geometry.sectorsPerFat = static_cast<i32>(spf);
  m_Geometry.fat1Start = start + boot.reservedSectors;
  m_Geometry.fat2Start = boot.fatCount >= 2 ? m_Geometry.fat1Start + spf : kNoSector;
  // A FAT32 entry takes 4 bytes, so a 2048-byte sector holds 512: 100 sectors give 51200 entries.
  // The product is formed in 64 bits and capped before it is narrowed.
  m_Fat.SetEntryCount(static_cast<u32>(std::min<u64>(u64{spf} * 512, kMaxEntries32)));
  m_Geometry.dataStart = start + boot.reservedSectors + u64{boot.fatCount} * spf;
  m_Geometry.rootStart = m_Geometry.dataStart + (boot.rootCluster - u64{2}) * boot.sectorsPerCluster;
  m_Geometry.rootSectors = boot.sectorsPerCluster;
  m_Geometry.endSector = start + total - 1;
  return kernel::kResultSuccess;
}

void KFatFileSystem::SetGeometryFromFsInfo(const FatFsInfo* info) {
  m_Fat.SetType(static_cast<int>(info->type));
  // A cluster size of 0 becomes 1, so later steps have a size to work with.
  m_Geometry.sectorsPerCluster = info->sectorsPerCluster != 0 ? info->sectorsPerCluster : 1;
  m_Geometry.sectorsPerFat = static_cast<i32>(info->sectorsPerFat);
  m_Geometry.fat1Start = info->fat1Start;
  m_Geometry.fat2Start = info->fat2Start;
  m_Geometry.rootStart = info->rootStart;
  m_Geometry.rootSectors = static_cast<i32>(info->rootSectors);
  m_Geometry.dataStart = info->dataStart;
  m_Geometry.endSector = info->startSector + info->totalSectors;
  u64 entries = 0;
  const u64 spf = info->sectorsPerFat;
  if (spf != 0) {
    if (info->type == kTypeFat16) {
      // FAT16 entries take 2 bytes, 1024 to a sector.
      entries = std::min<u64>(spf * 1024, kMaxEntries16);
    } else if (info->type == kTypeFat12) {
      // FAT12 entries take 12 bits, so three sectors hold 4096. Multiplying before dividing keeps
      // the entries that straddle sectors.
      entries = std::min<u64>(spf * 4096 / 3, kMaxEntries12);
    } else {
      entries = std::min<u64>(spf * 512, kMaxEntries32);
    }
  } else {
    // A candidate rebuilt from directories: every cluster it spans.
    const u64 spc = static_cast<u64>(m_Geometry.sectorsPerCluster > 0 ? m_Geometry.sectorsPerCluster : 1);
    // The 2 covers the numbers 0 and 1, which name no cluster: 4000 sectors in clusters of 4 give
    // 1002 entries, the last being cluster 1001.
    entries = std::min<u64>(info->totalSectors / spc + 2, kMaxEntries32);
  }
  m_Fat.SetEntryCount(static_cast<u32>(entries));
}

void KFatFileSystem::LoadFat() {
  // The old table goes first, so each early return below leaves none rather than one of another
  // file system.
  m_Fat.Free();
  const i64 sectorsPerFat = m_Geometry.sectorsPerFat;
  if (sectorsPerFat <= 0 || !m_pVolume || m_nBytesPerSector == 0) return;
  const u64 spf = static_cast<u64>(sectorsPerFat);
  for (const u64 start : {m_Geometry.fat1Start, m_Geometry.fat2Start}) {
    // The copy must lie on the volume, which also bounds the table's size.
    const bool placed = start > 0 && start < m_nVolumeSectors && start + spf > 0 &&
                        start + spf < m_nVolumeSectors;
    // A copy that does not fit is passed over, and the other one still gets its turn.
    if (!placed) continue;
    // The buffer belongs to m_Fat, which is why failures below call its Free and not delete.
    u8* buffer = m_Fat.Allocate(spf * m_nBytesPerSector);
    if (!buffer) return;
    if (m_pVolume->ReadSectors(start, buffer, static_cast<u32>(spf)) != kernel::kResultSuccess) {
      m_Fat.Free();
      return;
    }
    // Only a copy that passes both checks is kept; otherwise it is freed before the next is tried.
    if (m_Fat.CheckSignature() && m_Fat.CheckChains()) return;
    m_Fat.Free();
  }
}

// Looks through the root's entries in order for the first volume label. label is left alone unless
// one is found.
int KFatFileSystem::ReadFatVolumeLabel(IVolumeIO* volume, const std::vector<u64>& sectors,
                                       std::string* label) {
  VolumeGeometry geometry{};
  if (!volume || volume->GetGeometry(&geometry) != kernel::kResultSuccess) return 0;
  const u32 bytesPerSector = geometry.bytesPerSector;
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[std::max<u32>(bytesPerSector, 1)]);
  if (!buffer) return 0;
  for (const u64 sector : sectors) {
    if (sector >= geometry.totalSectors) return 0;
    if (volume->ReadSectors(sector, buffer.get(), 1) != kernel::kResultSuccess) return 0;
    // A 2048-byte sector holds 64 entries of 32 bytes.
    for (u32 at = 0; at + kDirEntryBytes <= bytesPerSector; at += kDirEntryBytes) {
      const FatDirEntry entry(buffer.get() + at);
      // Parts of long names carry the volume label bit too, so they have to be skipped before the
      // attribute is tested.
      if (entry.IsLongNamePart() || entry.FirstByte() == kDeletedMark) continue;
      // A first byte of 0 marks the end of the directory, so the sectors after it are not searched
      // either.
      if (entry.FirstByte() == 0) return 0;
      if (entry.Attributes() & kAttrVolumeLabel) {
        // The name field is the first 11 bytes of the entry, padded with blanks and without a
        // terminator, hence the explicit length.
        std::string text(reinterpret_cast<const char*>(entry.Bytes()), 11);
        TrimBlanks(&text);
        *label = text;
        return 1;
      }
    }
  }
  return 0;
}
