/*
 * Turns the recorded runs of directories into a list of sector ranges sorted by first sector, each
 * tied to its entry.
 */
#include "Kernel/Udf/UdfDirectoryExtents.h"

#include <new>

#include "Kernel/Udf/UdfConstants.h"

namespace udf {

bool UdfDirectoryExtents::Build(const std::vector<UdfFoundEntry>& entries, u32 votedStart) {
  m_Extents.clear();
  try {
    for (u32 k = 0; k < entries.size(); ++k) {
      const UdfFoundEntry& entry = entries[k];
      if (entry.embeddedDir || !entry.IsDirectory()) continue;
      for (const SectorExtent& extent : entry.extents) {
        if (!extent.recorded) continue;
        // Runs hold logical blocks during the scan, each below 2^32.
        const i64 first = static_cast<i64>(extent.start) + votedStart;
        // The end is exclusive: block 10 with 4 sectors and a voted start of 272 gives 282 to 286.
        // k is an index into entries, so it holds only while their order stays.
        m_Extents.push_back(Extent{first, first + extent.count, k});
      }
    }
  } catch (const std::bad_alloc&) {
    m_Extents.clear();
    return false;
  }
  std::stable_sort(m_Extents.begin(), m_Extents.end(),
                   [](const Extent& a, const Extent& b) { return a.first < b.first; });
  return true;
}

}  // namespace udf
