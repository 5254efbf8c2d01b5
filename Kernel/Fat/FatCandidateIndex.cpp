#include "Kernel/Fat/FatCandidateIndex.h"

namespace fat {

namespace {

size_t Mix(size_t seed, u64 value) {
  value ^= value >> 33;
  value *= 0xFF51AFD7ED558CCDull;
  value ^= value >> 33;
  return seed ^ (static_cast<size_t>(value) + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2));
}

}  // namespace

size_t FatCandidateIndex::Hash::operator()(const DataKey& k) const {
  return Mix(Mix(0, k.dataStart), static_cast<u32>(k.sectorsPerCluster));
}

size_t FatCandidateIndex::Hash::operator()(const PlacementKey& k) const {
  size_t h = Mix(0, k.dataStart);
  h = Mix(h, k.startSector);
  h = Mix(h, k.totalSectors);
  return Mix(h, u64{k.type} << 32 | static_cast<u32>(k.sectorsPerCluster));
}

FatCandidateIndex::PlacementKey FatCandidateIndex::PlacementOf(const FatFsInfo& info) {
  return {info.sectorsPerCluster, info.type, info.dataStart, info.totalSectors, info.startSector};
}

void FatCandidateIndex::Clear() {
  m_FirstByDataStart.clear();
  m_Placements.clear();
  m_nIndexed = 0;
}

void FatCandidateIndex::Sync(const std::vector<FatFsInfo>& candidates) {
  if (candidates.size() < m_nIndexed) Clear();
  for (; m_nIndexed < candidates.size(); ++m_nIndexed) {
    const FatFsInfo& info = candidates[m_nIndexed];
    // emplace keeps the first candidate of a key.
    m_FirstByDataStart.emplace(DataKey{info.dataStart, info.sectorsPerCluster},
                               static_cast<int>(m_nIndexed));
    // Only a record read from a boot sector is ever compared by placement, and its
    // data area never starts where the file system starts (it has reserved sectors
    // or a table first), while a rebuilt record's always does: rebuilt records can
    // never match and are left out.
    if (info.dataStart != info.startSector) m_Placements.insert(PlacementOf(info));
  }
}

int FatCandidateIndex::FindFirst(u64 dataStart, i32 sectorsPerCluster) const {
  const auto it = m_FirstByDataStart.find(DataKey{dataStart, sectorsPerCluster});
  return it == m_FirstByDataStart.end() ? -1 : it->second;
}

bool FatCandidateIndex::ContainsSamePlacement(const FatFsInfo& info) const {
  return m_Placements.count(PlacementOf(info)) != 0;
}

}  // namespace fat
