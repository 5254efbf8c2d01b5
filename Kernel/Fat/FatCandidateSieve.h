// The Full Scan sieve: every sector of the medium passes here once. Boot sectors and
// "." directory sectors make or strengthen file-system candidates; "." and
// directory-like sectors are noted for the listing. Candidates are found through an
// index, so each sector costs the same however many candidates exist. The candidate
// and directory-sector lists are the reader's (they are saved with it).
#pragma once

#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/DirSectorRecord.h"
#include "Kernel/Fat/FatCandidateIndex.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/Fat/FatVolumeView.h"

struct ScanStats;

namespace fat {

class FatCandidateSieve {
 public:
  FatCandidateSieve(std::vector<FatFsInfo>* candidates, std::vector<DirSectorRecord>* dirSectors);

  // Forgets everything found, the lists included.
  void Clear();
  // The volume and the limits the sectors that follow are measured against.
  void Measure(const FatVolumeView& view, const DirEntryLimits& limits);
  void SieveSector(ScanStats* stats, u32 sector, const u8* data);
  // Forgets the matching state between passes; the lists stay.
  void EndPass();

 private:
  bool SieveBootSector(ScanStats* stats, u32 sector, const u8* data);
  void SieveDotSector(ScanStats* stats, u32 sector, const u8* data);
  // Candidates a "." sector at sector naming cluster fits; on none, one new
  // candidate per cluster size.
  void MatchDotSector(u32 sector, u32 cluster, bool childOfRoot);
  void AddDotCandidates(u32 sector, u32 cluster);
  bool IsDirectoryLike(const u8* data) const;
  void AppendBootCandidate(ScanStats* stats, const FatFsInfo& info);
  void CountIntoMatched(ScanStats* stats, u32 sector, const u8* data);

  std::vector<FatFsInfo>* m_pCandidates;
  std::vector<DirSectorRecord>* m_pDirSectors;
  std::vector<int> m_MatchedCandidates;
  u32 m_nLastDotSector = ~u32{0};
  FatCandidateIndex m_CandidateIndex;
  FatVolumeView m_View;
  DirEntryLimits m_Limits;
};

// Counts count entries into a candidate: its files, its score and the highest
// cluster its entries reach.
void CountDirEntries(const DirEntryLimits& limits, u32 bytesPerSector, ScanStats* stats, FatFsInfo* info,
                     const u8* entries, int count);

}  // namespace fat
