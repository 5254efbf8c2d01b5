/*
 * Keeps disjoint half-open ranges in a map ordered by their begin. Add merges and Remove cuts, so
 * neighbours never touch, and the lookups need to examine only the entries beside the position
 * asked for.
 */
#include "Kernel/Base/RangeSet.h"

#include <algorithm>
#include <iterator>

void KRangeSet::Add(u64 first, u64 count) {
  if (count == 0 || first >= kNone) return;
  u64 begin = first;
  // Clamping the count keeps first + count from wrapping round.
  u64 end = first + std::min(count, kNone - first);
  auto it = m_Ranges.upper_bound(begin);
  // A range that merely touches counts too: adding 5 to 7 to [0, 5) gives [0, 8).
  if (it != m_Ranges.begin() && std::prev(it)->second >= begin) --it;
  // Every range that overlaps or touches [begin, end) joins it.
  while (it != m_Ranges.end() && it->first <= end) {
    begin = std::min(begin, it->first);
    end = std::max(end, it->second);
    it = m_Ranges.erase(it);
  }
  m_Ranges.emplace(begin, end);
}

void KRangeSet::Remove(u64 first, u64 count) {
  if (count == 0 || first >= kNone) return;
  const u64 end = first + std::min(count, kNone - first);
  auto it = m_Ranges.upper_bound(first);
  // The comparison is strict here, as a range ending at first loses nothing.
  if (it != m_Ranges.begin() && std::prev(it)->second > first) --it;
  while (it != m_Ranges.end() && it->first < end) {
    const Range range{it->first, it->second};
    it = m_Ranges.erase(it);
    // What sticks out on either side goes back: removing 3 and 4 from [0, 10) leaves [0, 3) and
    // [5, 10).
    if (range.begin < first) m_Ranges.emplace(range.begin, first);
    if (range.end > end) {
      m_Ranges.emplace(end, range.end);
      break;
    }
  }
}

KRangeSet::Range KRangeSet::NextFrom(u64 position) const {
  auto it = m_Ranges.upper_bound(position);
  if (it != m_Ranges.begin() && std::prev(it)->second > position) --it;
  if (it == m_Ranges.end()) return {kNone, kNone};
  return {it->first, it->second};
}

KRangeSet::Range KRangeSet::LastBefore(u64 end) const {
  auto it = m_Ranges.lower_bound(end);
  if (it == m_Ranges.begin()) return {kNone, kNone};
  --it;
  return {it->first, it->second};
}

bool KRangeSet::Contains(u64 position) const {
  const Range range = NextFrom(position);
  return range.begin <= position && position < range.end;
}

u64 KRangeSet::CountIn(u64 begin, u64 end) const {
  u64 count = 0;
  for (u64 at = begin; at < end;) {
    const Range range = NextFrom(at);
    // With no range left, begin is kNone, which also ends the loop.
    if (range.begin >= end) break;
    const u64 to = std::min(end, range.end);
    count += to - std::max(at, range.begin);
    at = to;
  }
  return count;
}
