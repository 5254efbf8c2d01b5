/*
 * Grows or replaces a list of sector runs, turning a failed allocation into a 0 return.
 */
#include "Kernel/Stream/KExtentList.h"

#include <new>

int KExtentList::Add(const SectorExtent& extent) {
  try {
    m_Extents.push_back(extent);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int KExtentList::Assign(const KExtentList& other) {
  if (&other == this) return 1;
  try {
    // Copying aside first means a throw leaves the old runs whole.
    std::vector<SectorExtent> copy(other.m_Extents);
    m_Extents.swap(copy);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}
