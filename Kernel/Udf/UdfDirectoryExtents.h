// Where the Full Scan expects the identifier descriptors of each directory it found:
// the runs of every directory entry whose descriptors lie in sectors of their own, at
// the sectors the voted partition start puts them, ordered by first sector. A run of
// descriptors that opens no directory (the directory's first sector was lost, or the
// sector opens inside a descriptor) belongs to the directory whose extent holds it.
#pragma once

#include <algorithm>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Udf/UdfFullScanRecords.h"

namespace udf {

class UdfDirectoryExtents {
 public:
  // Extents looked at, from the sector down, for the ones that hold it. Extents of
  // different directories do not share sectors; only versions of one directory do.
  static constexpr u32 kMaxLookBack = 16;

  // The extents of entries; false when memory runs out.
  [[nodiscard]] bool Build(const std::vector<UdfFoundEntry>& entries, u32 votedStart);

  // Hands visit the index of each entry with an extent that holds sector, nearest
  // start first, among the kMaxLookBack extents that start at or below it.
  template <typename Visit>
  void ForEachHolder(u32 sector, Visit visit) const {
    const i64 at = sector;
    auto it = std::upper_bound(m_Extents.begin(), m_Extents.end(), at,
                               [](i64 value, const Extent& extent) { return value < extent.first; });
    for (u32 looked = 0; it != m_Extents.begin() && looked < kMaxLookBack; ++looked) {
      --it;
      if (at < it->end) visit(it->entry);
    }
  }

 private:
  struct Extent {
    i64 first;  // sectors [first, end)
    i64 end;
    u32 entry;
  };
  std::vector<Extent> m_Extents;
};

}  // namespace udf
