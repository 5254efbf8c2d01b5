/*
 * Sorts a job's sectors into refused, given up and read well, and answers which ones a later read
 * passes over. Follow must name the job first, since Refused and GivenUp record nothing under job
 * 0. Structure reads consult only the refused set, content reads the given-up one as well.
 */
#include "Kernel/Volume/RememberedSectors.h"

#include <algorithm>

namespace {

u64 FirstIn(const KRangeSet& set, u64 begin, u64 end) {
  const KRangeSet::Range range = set.NextFrom(begin);
  // A range may start before begin: 5 to 12 asked over 8 to 20 gives 8. The value end means none.
  return range.begin >= end ? end : std::max(range.begin, begin);
}

// The last position of [begin, end) the set holds, or end.
u64 LastIn(const KRangeSet& set, u64 begin, u64 end) {
  const KRangeSet::Range range = set.LastBefore(end);
  if (range.begin == KRangeSet::kNone || range.end <= begin) return end;
  return std::min(range.end, end) - 1;
}

}  // namespace

void KRememberedSectors::Follow(u64 job) {
  if (job == m_nJob) return;
  // Forget also sets the job to 0, so the new number has to be stored after it.
  Forget();
  m_nJob = job;
}

void KRememberedSectors::Forget() {
  m_Refused.Clear();
  m_GivenUp.Clear();
  m_ReadWell.Clear();
  m_nJob = 0;
}

void KRememberedSectors::Refused(u64 sector) {
  if (m_nJob == 0) return;
  m_Refused.Add(sector, 1);
  m_GivenUp.Remove(sector, 1);
  m_ReadWell.Remove(sector, 1);
}

void KRememberedSectors::GivenUp(u64 begin, u64 end) {
  if (m_nJob == 0) return;
  // Only the gaps between sectors refused or read well: a sector is never two of these.
  for (u64 at = begin; at < end;) {
    const u64 known = std::min(FirstIn(m_Refused, at, end), FirstIn(m_ReadWell, at, end));
    if (known > at) m_GivenUp.Add(at, known - at);
    if (known == end) break;
    at = (m_Refused.Contains(known) ? m_Refused : m_ReadWell).NextFrom(known).end;
  }
}

void KRememberedSectors::ReadWell(u64 begin, u64 end) {
  if (begin >= end) return;
  m_GivenUp.Remove(begin, end - begin);
  if (m_nJob != 0) m_ReadWell.Add(begin, end - begin);
}

bool KRememberedSectors::Skips(u64 sector, SectorRead read) const {
  return m_Refused.Contains(sector) || (read == SectorRead::kContent && m_GivenUp.Contains(sector));
}

u64 KRememberedSectors::FirstSkipped(u64 begin, u64 end, SectorRead read) const {
  const u64 refused = FirstIn(m_Refused, begin, end);
  return read == SectorRead::kContent ? std::min(refused, FirstIn(m_GivenUp, begin, end)) : refused;
}

u64 KRememberedSectors::LastSkipped(u64 begin, u64 end, SectorRead read) const {
  const u64 refused = LastIn(m_Refused, begin, end);
  if (read != SectorRead::kContent) return refused;
  const u64 givenUp = LastIn(m_GivenUp, begin, end);
  // Here end means none and exceeds every real answer, so it must be ruled out before max;
  // FirstSkipped's min needs no such step.
  if (refused == end) return givenUp;
  if (givenUp == end) return refused;
  return std::max(refused, givenUp);
}

u64 KRememberedSectors::GivenUpEnd(u64 begin, u64 end) const {
  const KRangeSet::Range range = m_GivenUp.NextFrom(begin);
  return range.begin <= begin ? std::min(range.end, end) : begin;
}

u64 KRememberedSectors::GivenUpBegin(u64 begin, u64 end) const {
  const KRangeSet::Range range = m_GivenUp.LastBefore(end);
  // A last range that stops short of end means end - 1 is not given up.
  if (range.begin == KRangeSet::kNone || range.end < end) return end;
  return std::max(range.begin, begin);
}

u64 KRememberedSectors::CountHeld(u64 begin, u64 end) const {
  // A sector is never both: refusing one takes it out of the given-up ones.
  return m_Refused.CountIn(begin, end) + m_GivenUp.CountIn(begin, end);
}
