// What one job remembers of a drive's failures (ReadJob.h), in two kinds kept apart:
// - refused: the drive failed the sector when it was asked for alone (a trim's two
//   failures, a failed read of one sector). No later read of the job asks for it.
// - given up: a sector a trim left untried between its two failures. A later read of
//   content passes over it as zeros; a later read of structure asks the drive for it
//   (ContentRead.h). A sector read well is no longer given up, and a trim never gives
//   up one the job has read well: only a failed read of it takes it back.
#pragma once

#include <cstddef>

#include "Kernel/Base/RangeSet.h"
#include "Kernel/Base/Types.h"
#include "Kernel/Volume/ContentRead.h"

class KRememberedSectors {
 public:
  // Remembers for job from now on; what an earlier job, or a read outside every job
  // (job 0), left is forgotten. Outside every job nothing is remembered.
  void Follow(u64 job);
  void Forget();

  void Refused(u64 sector);
  // The sectors of [begin, end) neither refused nor read well in the job.
  void GivenUp(u64 begin, u64 end);
  void ReadWell(u64 begin, u64 end);

  bool IsRefused(u64 sector) const { return m_Refused.Contains(sector); }
  // Whether a read of that kind takes sector as unreadable without asking the drive.
  bool Skips(u64 sector, SectorRead read) const;
  // The first sector of [begin, end) a read of that kind takes so, or end.
  u64 FirstSkipped(u64 begin, u64 end, SectorRead read) const;
  // The last sector of [begin, end) a read of that kind takes so, or end.
  u64 LastSkipped(u64 begin, u64 end, SectorRead read) const;
  // The given-up sectors of [begin, end) that run on from begin, or from end - 1 down:
  // where such a run ends (begin when begin is not given up), or begins (end).
  u64 GivenUpEnd(u64 begin, u64 end) const;
  u64 GivenUpBegin(u64 begin, u64 end) const;
  // The sectors of [begin, end) remembered, of either kind.
  u64 CountHeld(u64 begin, u64 end) const;

  size_t RefusedRangeCount() const { return m_Refused.RangeCount(); }
  size_t GivenUpRangeCount() const { return m_GivenUp.RangeCount(); }

 private:
  KRangeSet m_Refused;
  KRangeSet m_GivenUp;
  KRangeSet m_ReadWell;
  u64 m_nJob = 0;
};
