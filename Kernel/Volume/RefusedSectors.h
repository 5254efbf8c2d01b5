// The sectors a drive refused during one job, as ranges merged on insertion: a wholly
// unreadable disc is one range, whatever the number of reads that found it.
#pragma once

#include <cstddef>
#include <map>

#include "Kernel/Base/Types.h"

class KRefusedSectors {
 public:
  // [begin, end); begin == end == kNone when there is none.
  struct Range {
    u64 begin;
    u64 end;
  };
  static constexpr u64 kNone = ~u64{0};

  void Clear() { m_Ranges.clear(); }
  void Add(u64 first, u64 count);
  // The first refused range that ends after sector (it may hold sector).
  Range NextFrom(u64 sector) const;
  size_t RangeCount() const { return m_Ranges.size(); }

 private:
  std::map<u64, u64> m_Ranges;  // begin -> end; neither overlapping nor touching
};
