/*
 * Sorts the sectors of a medium into boot sectors, "." directories, directory-like sectors and the
 * rest, and builds file-system candidates from the first two. A "." sector leaves behind which
 * candidates it matched, and the sectors that follow count into those while they lie in its
 * cluster, so sectors must arrive in ascending order. Measure has to come before the first sector.
 * Matches and index refer to candidates by position: during a pass the list may only grow, and
 * EndPass must be called before it is reordered or shortened.
 */
#include "Kernel/Fat/FatCandidateSieve.h"

#include <memory>
#include <new>
#include <span>

#include "platform/Win32Error.h"
#include "Kernel/Fat/FatBootReader.h"
#include "Kernel/Fat/FatBootSector.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/Volume/VolumeIO.h"

namespace fat {

namespace {

// The data start a "." sector at sector naming cluster gives with a cluster size;
// negative when the cluster would lie before the medium.
i64 DotDataStart(u32 sector, u32 cluster, u32 sectorsPerCluster) {
  // Sector 1016 naming cluster 4 at 8 sectors per cluster gives 1016 - 8 * 2 = 1000. The product
  // is taken in 64 bits so large clusters do not wrap. Clusters 0 and 1 wrap in the subtraction to
  // a huge distance, which makes the result negative for any sector below 0xFFFFFFFE.
  return static_cast<i64>(sector) - static_cast<i64>(u64{sectorsPerCluster} * (cluster - 2u));
}

}  // namespace

FatCandidateSieve::FatCandidateSieve(std::vector<FatFsInfo>* candidates, std::vector<DirSectorRecord>* dirSectors)
    : m_pCandidates(candidates), m_pDirSectors(dirSectors) {}

void FatCandidateSieve::Clear() {
  m_pCandidates->clear();
  m_pDirSectors->clear();
  EndPass();
}

void FatCandidateSieve::EndPass() {
  m_MatchedCandidates.clear();
  m_nLastDotSector = ~u32{0};
  m_CandidateIndex.Clear();
}

void FatCandidateSieve::Measure(const FatVolumeView& view, const DirEntryLimits& limits) {
  m_View = view;
  m_Limits = limits;
}

void FatCandidateSieve::SieveSector(ScanStats* stats, u32 sector, const u8* data) {
  if (m_View.bytesPerSector >= kBootSectorBytes && SieveBootSector(stats, sector, data)) return;
  if (m_View.bytesPerSector >= 2 * kDirEntryBytes && HasDotEntries(data)) {
    SieveDotSector(stats, sector, data);
    // SieveDotSector has just renewed the matches, so the entries of the "." sector itself count
    // into them as well.
    CountIntoMatched(stats, sector, data);
    return;
  }
  if (IsDirectoryLike(data)) {
    m_pDirSectors->push_back(DirSectorRecord{0, sector, 0});
    ++stats->counts[kStatFatDirectoryLike];
    CountIntoMatched(stats, sector, data);
  }
}

bool FatCandidateSieve::SieveBootSector(ScanStats* stats, u32 sector, const u8* data) {
  if (DetectFatType(std::span<const u8>(data, kBootSectorBytes)) != kTypeFat32) return false;
  FatFsInfo info;
  if (!ParseFat32Candidate(m_View, sector, data, &info)) return false;
  ++stats->counts[kStatFatBootSectors];
  AppendBootCandidate(stats, info);
  // The same bytes read as the backup boot sector, which lies 6 sectors in.
  FatFsInfo backup;
  // The sector alone does not tell which copy it is, so both readings are tried: found at 106, it
  // may start a file system at 106 or be the backup of one at 100. The comparison keeps the
  // subtraction from wrapping near the start of the medium.
  if (sector >= kBackupBootOffset && ParseFat32Candidate(m_View, sector - kBackupBootOffset, data, &backup)) {
    // Brought up to date after the append above, so the lookup sees that candidate too; one
    // already found through its main boot sector is not added twice.
    m_CandidateIndex.Sync(*m_pCandidates);
    if (!m_CandidateIndex.ContainsSamePlacement(backup)) AppendBootCandidate(stats, backup);
  }
  return true;
}

void FatCandidateSieve::AppendBootCandidate(ScanStats* stats, const FatFsInfo& info) {
  m_pCandidates->push_back(info);
  // The reference holds because nothing is appended to the list before this method returns.
  FatFsInfo& added = m_pCandidates->back();
  added.score += kScoreBootSector;
  const u64 bytes = u64{added.rootSectors} * m_View.bytesPerSector;
  std::unique_ptr<u8[]> root(new (std::nothrow) u8[bytes]);
  // Without memory or a readable root the candidate stays, with its boot-sector score alone.
  if (!root ||
      m_View.volume->ReadSectors(added.rootStart, root.get(), added.rootSectors) != platform::kErrorSuccess) {
    return;
  }
  CountDirEntries(m_Limits, m_View.bytesPerSector, stats, &added, root.get(),
                  static_cast<int>(bytes / kDirEntryBytes));
}

void FatCandidateSieve::SieveDotSector(ScanStats* stats, u32 sector, const u8* data) {
  m_nLastDotSector = sector;
  m_MatchedCandidates.clear();
  const FatDirEntry dot(data);
  const FatDirEntry dotDot(data + kDirEntryBytes);
  const u32 cluster = dot.FirstCluster();
  // A ".." entry naming cluster 0 means the parent is the root directory.
  MatchDotSector(sector, cluster, dotDot.FirstCluster() == 0);
  // New candidates are made only when no known one fits; otherwise each directory of a file system
  // already found would add another set.
  if (m_MatchedCandidates.empty()) AddDotCandidates(sector, cluster);
  m_pDirSectors->push_back(DirSectorRecord{1, sector, cluster});
  ++stats->counts[kStatFatDotDirectories];
}

void FatCandidateSieve::MatchDotSector(u32 sector, u32 cluster, bool childOfRoot) {
  m_CandidateIndex.Sync(*m_pCandidates);
  // One "." sector cannot tell the cluster size, but two can. Sector 1016 with cluster 4 suggests
  // starts 1014, 1012, 1008 and 1000 for sizes 1, 2, 4 and 8; sector 1032 with cluster 6 then
  // suggests 1028, 1024, 1016 and 1000, so only size 8 is confirmed.
  for (const u32 sectorsPerCluster : kClusterSizes) {
    const i64 dataStart = DotDataStart(sector, cluster, sectorsPerCluster);
    if (dataStart < 0) continue;
    const int found =
        m_CandidateIndex.FindFirst(static_cast<u64>(dataStart), static_cast<i32>(sectorsPerCluster));
    if (found < 0) continue;
    FatFsInfo& info = (*m_pCandidates)[static_cast<size_t>(found)];
    m_MatchedCandidates.push_back(found);
    ++info.dotDirectoryCount;
    info.score += kScoreDotDirectory;
    if (childOfRoot) ++info.rootChildren;
  }
}

void FatCandidateSieve::AddDotCandidates(u32 sector, u32 cluster) {
  for (const u32 sectorsPerCluster : kClusterSizes) {
    const i64 dataStart = DotDataStart(sector, cluster, sectorsPerCluster);
    if (dataStart < 0) continue;
    FatFsInfo info;
    info.type = kTypeFat32;
    info.sectorsPerCluster = static_cast<i16>(sectorsPerCluster);
    info.startSector = static_cast<u64>(dataStart);
    // Reaching to the end of the volume, with the data area at the start, is the shape
    // IsRebuiltCandidate later recognises.
    info.totalSectors = m_View.volumeSectors - static_cast<u64>(dataStart);
    info.dataStart = static_cast<u64>(dataStart);
    info.dotDirectoryCount = 1;
    m_pCandidates->push_back(std::move(info));
    m_MatchedCandidates.push_back(static_cast<int>(m_pCandidates->size() - 1));
  }
}

bool FatCandidateSieve::IsDirectoryLike(const u8* data) const {
  const u32 entries = m_View.EntriesPerSector();
  u32 seen = 0;
  u32 valid = 0;
  u64 total = 0;
  for (u32 k = 0; k < entries; ++k) {
    const FatDirEntry entry(data + u64{k} * kDirEntryBytes);
    if (entry.FirstByte() == 0) break;
    ++seen;
    if (IsValidDirEntry(entry, m_Limits) && IsValidDirEntryTime(entry)) {
      ++valid;
      if (!entry.IsLongNamePart()) total += entry.Size();
    }
    // An invalid first entry ends the check, which keeps ordinary data sectors cheap.
    if (valid == 0) break;
  }
  // Half is rounded down: 3 valid of 7 seen pass, 7 of 16 do not. A lone entry needs a size of at
  // least 1, so a single long-name part, whose size is not added, fails, as do two valid entries
  // by themselves.
  return (valid >= 3 && valid >= seen / 2) ||
         (seen == 1 && valid == 1 && total >= 1 && total <= kSingleEntryMaxBytes);
}

// The sectors of the first cluster of the last "." directory count into every
// candidate that matched it.
void FatCandidateSieve::CountIntoMatched(ScanStats* stats, u32 sector, const u8* data) {
  const int entries = static_cast<int>(m_View.EntriesPerSector());
  for (const int index : m_MatchedCandidates) {
    FatFsInfo& info = (*m_pCandidates)[static_cast<size_t>(index)];
    // Each candidate applies its own cluster size: after a "." at 1016, size 8 takes in sectors
    // 1016 to 1023, size 2 only 1016 and 1017.
    if (sector - m_nLastDotSector < static_cast<u32>(info.sectorsPerCluster)) {
      CountDirEntries(m_Limits, m_View.bytesPerSector, stats, &info, data, entries);
    }
  }
}

void CountDirEntries(const DirEntryLimits& limits, u32 bytesPerSector, ScanStats* stats, FatFsInfo* info,
                     const u8* entries, int count) {
  const u64 clusterSectors = info->sectorsPerCluster > 0 ? static_cast<u64>(info->sectorsPerCluster) : 1;
  const u64 clusterBytes = u64{bytesPerSector} * clusterSectors;
  for (int k = 0; k < count; ++k) {
    const FatDirEntry entry(entries + static_cast<u64>(k) * kDirEntryBytes);
    if (entry.FirstByte() == 0) break;
    if (entry.IsLongNamePart() || !IsValidDirEntry(entry, limits) || !IsValidDirEntryTime(entry)) continue;
    if (!entry.IsDirectory()) {
      ++info->fileCount;
      info->score += kScoreFile;
      if (stats) ++stats->counts[kStatFatFiles];
    }
    const u64 clusters = clusterBytes ? (entry.Size() + clusterBytes - 1) / clusterBytes : 0;
    // The end is one past the last cluster used: 5000 bytes from cluster 10 in clusters of 4096
    // need 2, so it is 12. Directories take part too, though they are not counted as files.
    const u32 end = entry.FirstCluster() + static_cast<u32>(clusters);
    if (end > info->highestClusterEnd) info->highestClusterEnd = end;
  }
}

}  // namespace fat
