// The ordered runs of sectors that hold one file's bytes, in the order of the bytes.
// Copied by value into streams and between readers' records.
#pragma once

#include <cstddef>
#include <vector>

#include "Kernel/Stream/SectorExtent.h"

class KExtentList {
 public:
  KExtentList() = default;
  virtual ~KExtentList() = default;
  KExtentList(const KExtentList&) = default;
  KExtentList& operator=(const KExtentList&) = default;

  // Appends one run. 1, or 0 when there is no memory for it.
  int Add(const SectorExtent& extent);
  int Add(u64 start, u32 count) { return Add(SectorExtent{start, count}); }
  // Replaces the runs with a copy of other's. 1, or 0 (runs unchanged) without memory.
  int Assign(const KExtentList& other);
  void Clear() { m_Extents.clear(); }

  int GetCount() const { return static_cast<int>(m_Extents.size()); }
  bool IsEmpty() const { return m_Extents.empty(); }
  // i must lie below the count.
  const SectorExtent& GetAt(int i) const { return m_Extents[static_cast<size_t>(i)]; }
  SectorExtent& GetAt(int i) { return m_Extents[static_cast<size_t>(i)]; }
  // The last run, to lengthen it; the list must not be empty.
  SectorExtent& Back() { return m_Extents.back(); }

  std::vector<SectorExtent>::const_iterator begin() const { return m_Extents.begin(); }
  std::vector<SectorExtent>::const_iterator end() const { return m_Extents.end(); }

 private:
  std::vector<SectorExtent> m_Extents;
};
