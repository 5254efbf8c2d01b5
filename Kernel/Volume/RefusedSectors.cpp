/*
 * Refused ranges sit in a map ordered by their begin, and since they never touch, the range next
 * to a looked-up sector settles both methods.
 */
#include "Kernel/Volume/RefusedSectors.h"

#include <algorithm>
#include <iterator>

void KRefusedSectors::Add(u64 first, u64 count) {
  if (count == 0) return;
  u64 begin = first;
  u64 end = first + std::min(count, kNone - first);
  auto it = m_Ranges.upper_bound(begin);
  // An earlier range may reach begin: with 10 to 20 held, Add(20, 5) steps back to it and leaves
  // 10 to 25.
  if (it != m_Ranges.begin() && std::prev(it)->second >= begin) --it;
  // Every range that overlaps or touches [begin, end) joins it.
  while (it != m_Ranges.end() && it->first <= end) {
    begin = std::min(begin, it->first);
    end = std::max(end, it->second);
    it = m_Ranges.erase(it);
  }
  m_Ranges.emplace(begin, end);
}

KRefusedSectors::Range KRefusedSectors::NextFrom(u64 sector) const {
  auto it = m_Ranges.upper_bound(sector);
  if (it != m_Ranges.begin() && std::prev(it)->second > sector) --it;
  if (it == m_Ranges.end()) return {kNone, kNone};
  return {it->first, it->second};
}
