// A set of positions (sectors, bytes) kept as ranges merged on insertion, so it stays
// as small as what it holds is contiguous: a wholly unreadable disc is one range of
// sectors, however many reads found it.
#pragma once

#include <cstddef>
#include <map>

#include "Kernel/Base/Types.h"

class KRangeSet {
 public:
  // [begin, end); begin == end == kNone when there is none.
  struct Range {
    u64 begin;
    u64 end;
  };
  static constexpr u64 kNone = ~u64{0};

  void Clear() { m_Ranges.clear(); }
  // Positions past kNone - 1 are cut off.
  void Add(u64 first, u64 count);
  void Remove(u64 first, u64 count);
  // The first range that ends after position (it may hold position).
  Range NextFrom(u64 position) const;
  // The last range that begins before end (it may reach past end).
  Range LastBefore(u64 end) const;
  bool Contains(u64 position) const;
  // How many positions of [begin, end) the set holds.
  u64 CountIn(u64 begin, u64 end) const;
  size_t RangeCount() const { return m_Ranges.size(); }

 private:
  std::map<u64, u64> m_Ranges;  // begin -> end; neither overlapping nor touching
};
