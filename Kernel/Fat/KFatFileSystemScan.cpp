// The Full Scan sieve: every sector of the medium passes here once. Boot sectors and
// "." directory sectors make or strengthen file-system candidates; "." and
// directory-like sectors are noted for the listing. Candidates are found through an
// index, so each sector costs the same however many candidates exist.
#include <memory>
#include <new>
#include <span>

#include "Kernel/Base/Result.h"
#include "Kernel/Base/Trace.h"
#include "Kernel/Fat/FatBootSector.h"
#include "Kernel/Fat/FatCandidateList.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace fat;

int KFatFileSystem::Begin_ScanFS() {
  if (!m_pVolume || m_nBytesPerSector == 0) return kernel::kResultNoVolume;
  m_Nodes.SetOwner(this);
  m_Nodes.Clear();
  m_FsInfoArray.clear();
  m_DirSectors.clear();
  m_MatchedCandidates.clear();
  m_CandidateIndex.Clear();
  m_nLastDotSector = ~u32{0};
  // The sieve measures entries against the volume alone.
  ResetFatState();
  return kernel::kResultSuccess;
}

int KFatFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) {
  if (m_nBytesPerSector == 0 || !m_pVolume) return kernel::kResultDiscNoVolume;
  if (!data) return kernel::kResultSuccess;
  ScanStats ignored;
  if (!stats) stats = &ignored;
  for (u32 i = 0; i < sectorCount; ++i) {
    SieveSector(stats, static_cast<u32>(firstSector + i), data + u64{i} * m_nBytesPerSector);
  }
  return kernel::kResultSuccess;
}

void KFatFileSystem::SieveSector(ScanStats* stats, u32 sector, const u8* data) {
  if (m_nBytesPerSector >= kBootSectorBytes && SieveBootSector(stats, sector, data)) return;
  if (m_nBytesPerSector >= 2 * kDirEntryBytes && HasDotEntries(data)) {
    SieveDotSector(stats, sector, data);
    CountIntoMatched(stats, sector, data);
    return;
  }
  if (IsDirectoryLike(data)) {
    m_DirSectors.push_back(DirSectorRecord{0, sector, 0});
    ++stats->counts[kStatFatDirectoryLike];
    CountIntoMatched(stats, sector, data);
  }
}

bool KFatFileSystem::SieveBootSector(ScanStats* stats, u32 sector, const u8* data) {
  if (DetectFatType(std::span<const u8>(data, kBootSectorBytes)) != kTypeFat32) return false;
  FatFsInfo info;
  if (!ParseFat32BootSector(sector, data, &info)) return false;
  ++stats->counts[kStatFatBootSectors];
  AppendBootCandidate(stats, info);
  // The same bytes read as the backup boot sector, which lies 6 sectors in.
  FatFsInfo backup;
  if (sector >= kBackupBootOffset && ParseFat32BootSector(sector - kBackupBootOffset, data, &backup)) {
    m_CandidateIndex.Sync(m_FsInfoArray);
    if (!m_CandidateIndex.ContainsSamePlacement(backup)) AppendBootCandidate(stats, backup);
  }
  return true;
}

void KFatFileSystem::AppendBootCandidate(ScanStats* stats, const FatFsInfo& info) {
  m_FsInfoArray.push_back(info);
  FatFsInfo& added = m_FsInfoArray.back();
  added.score += kScoreBootSector;
  const u64 bytes = u64{added.rootSectors} * m_nBytesPerSector;
  std::unique_ptr<u8[]> root(new (std::nothrow) u8[bytes]);
  if (!root || m_pVolume->ReadSectors(added.rootStart, root.get(), added.rootSectors) != kernel::kResultSuccess) {
    return;
  }
  CountDirEntries(stats, &added, root.get(), static_cast<int>(bytes / kDirEntryBytes));
}

void KFatFileSystem::SieveDotSector(ScanStats* stats, u32 sector, const u8* data) {
  m_nLastDotSector = sector;
  m_MatchedCandidates.clear();
  const FatDirEntry dot(data);
  const FatDirEntry dotDot(data + kDirEntryBytes);
  const u32 cluster = dot.FirstCluster();
  const bool childOfRoot = dotDot.FirstCluster() == 0;
  m_CandidateIndex.Sync(m_FsInfoArray);

  for (const u32 spc : kClusterSizes) {
    const i64 dataStart = static_cast<i64>(sector) - static_cast<i64>(u64{spc} * (cluster - 2u));
    if (dataStart < 0) continue;
    const int found = m_CandidateIndex.FindFirst(static_cast<u64>(dataStart), static_cast<i32>(spc));
    if (found < 0) continue;
    FatFsInfo& info = m_FsInfoArray[static_cast<size_t>(found)];
    m_MatchedCandidates.push_back(found);
    ++info.dotDirectoryCount;
    info.score += kScoreDotDirectory;
    if (childOfRoot) ++info.rootChildren;
  }

  if (m_MatchedCandidates.empty()) {
    for (const u32 spc : kClusterSizes) {
      const i64 dataStart = static_cast<i64>(sector) - static_cast<i64>(u64{spc} * (cluster - 2u));
      if (dataStart < 0) continue;
      FatFsInfo info;
      info.type = kTypeFat32;
      info.sectorsPerCluster = static_cast<i16>(spc);
      info.startSector = static_cast<u64>(dataStart);
      info.totalSectors = m_nVolumeSectors - static_cast<u64>(dataStart);
      info.dataStart = static_cast<u64>(dataStart);
      info.dotDirectoryCount = 1;
      m_FsInfoArray.push_back(std::move(info));
      m_MatchedCandidates.push_back(static_cast<int>(m_FsInfoArray.size() - 1));
    }
  }
  m_DirSectors.push_back(DirSectorRecord{1, sector, cluster});
  ++stats->counts[kStatFatDotDirectories];
}

bool KFatFileSystem::IsDirectoryLike(const u8* data) const {
  const DirEntryLimits limits = EntryLimits();
  const u32 entries = m_nBytesPerSector / kDirEntryBytes;
  u32 seen = 0;
  u32 valid = 0;
  u64 total = 0;
  for (u32 k = 0; k < entries; ++k) {
    const FatDirEntry entry(data + u64{k} * kDirEntryBytes);
    if (entry.FirstByte() == 0) break;
    ++seen;
    if (fat::IsValidDirEntry(entry, limits) && IsValidDirEntryTime(entry)) {
      ++valid;
      if (!entry.IsLongNamePart()) total += entry.Size();
    }
    if (valid == 0) break;
  }
  return (valid >= 3 && valid >= seen / 2) ||
         (seen == 1 && valid == 1 && total >= 1 && total <= kSingleEntryMaxBytes);
}

// The sectors of the first cluster of the last "." directory count into every
// candidate that matched it.
void KFatFileSystem::CountIntoMatched(ScanStats* stats, u32 sector, const u8* data) {
  const int entries = static_cast<int>(m_nBytesPerSector / kDirEntryBytes);
  for (const int index : m_MatchedCandidates) {
    FatFsInfo& info = m_FsInfoArray[static_cast<size_t>(index)];
    if (sector - m_nLastDotSector < static_cast<u32>(info.sectorsPerCluster)) {
      CountDirEntries(stats, &info, data, entries);
    }
  }
}

int KFatFileSystem::CountDirEntries(ScanStats* stats, FatFsInfo* info, const u8* entries, int count) {
  const DirEntryLimits limits = EntryLimits();
  const u64 spc = info->sectorsPerCluster > 0 ? static_cast<u64>(info->sectorsPerCluster) : 1;
  const u64 clusterBytes = u64{m_nBytesPerSector} * spc;
  for (int k = 0; k < count; ++k) {
    const FatDirEntry entry(entries + static_cast<u64>(k) * kDirEntryBytes);
    if (entry.FirstByte() == 0) break;
    if (entry.IsLongNamePart() || !fat::IsValidDirEntry(entry, limits) || !IsValidDirEntryTime(entry)) {
      continue;
    }
    if (!entry.IsDirectory()) {
      ++info->fileCount;
      info->score += kScoreFile;
      if (stats) ++stats->counts[kStatFatFiles];
    }
    const u64 clusters = clusterBytes ? (entry.Size() + clusterBytes - 1) / clusterBytes : 0;
    const u32 end = entry.FirstCluster() + static_cast<u32>(clusters);
    if (end > info->highestClusterEnd) info->highestClusterEnd = end;
  }
  return 0;
}

int KFatFileSystem::End_ScanFS() {
  TracePrint("Begin-KFatFileSystem::End_ScanFS\n");
  m_MatchedCandidates.clear();
  m_nLastDotSector = ~u32{0};
  TracePrint("SetMaxValue\n");
  SetMaxValue(1);
  TracePrint("End SetMaxValue\n");
  TrimAndDropCandidates(&m_FsInfoArray, m_nVolumeSectors, this);
  OrderCandidates(&m_FsInfoArray, this);
  m_CandidateIndex.Clear();
  TracePrint("End-KFatFileSystem::End_ScanFS\n");
  return kernel::kResultSuccess;
}
