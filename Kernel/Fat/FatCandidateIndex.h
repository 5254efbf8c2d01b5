// Lookups over the Full Scan's candidate list that keep the sector pass linear: the
// first candidate with a given data start and cluster size, and whether a candidate
// with the same placement exists. The index follows a list that only grows; after the
// list is reordered or shrunk it is cleared and catches up on the next lookup.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatFsInfo.h"

namespace fat {

class FatCandidateIndex {
 public:
  void Clear();
  // Indexes the candidates appended since the last call.
  void Sync(const std::vector<FatFsInfo>& candidates);
  // The index of the first candidate with this data start and cluster size, or -1.
  int FindFirst(u64 dataStart, i32 sectorsPerCluster) const;
  // True when a candidate has the same cluster size, type, data start, sector count
  // and start as info, a record read from a boot sector (whose data area starts after
  // its start, as no rebuilt record's does).
  bool ContainsSamePlacement(const FatFsInfo& info) const;

 private:
  struct DataKey {
    u64 dataStart;
    i32 sectorsPerCluster;
    bool operator==(const DataKey&) const = default;
  };
  struct PlacementKey {
    i32 sectorsPerCluster;
    u32 type;
    u64 dataStart;
    u64 totalSectors;
    u64 startSector;
    bool operator==(const PlacementKey&) const = default;
  };
  struct Hash {
    size_t operator()(const DataKey& k) const;
    size_t operator()(const PlacementKey& k) const;
  };
  static PlacementKey PlacementOf(const FatFsInfo& info);

  std::unordered_map<DataKey, int, Hash> m_FirstByDataStart;
  std::unordered_set<PlacementKey, Hash> m_Placements;
  size_t m_nIndexed = 0;
};

}  // namespace fat
