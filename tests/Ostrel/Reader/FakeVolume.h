// A medium in memory behind the plug-in's view of a volume, logging every read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "RawScanVolume.h"

struct VolumeRead {
  uint64_t firstSector;
  uint32_t count;
  bool operator==(const VolumeRead&) const = default;
};

class FakeVolume final : public IRawScanVolume {
 public:
  // sectorBytes is what one volume sector holds; the real volume's are 2048 bytes.
  FakeVolume(std::vector<uint8_t> medium, uint32_t sectorBytes)
      : m_Medium(std::move(medium)), m_SectorBytes(sectorBytes) {}
  ~FakeVolume() override = default;

  // Like a volume without a device: the read fails for every sector in the set and for
  // any sector past the medium, writing nothing.
  void FailSector(uint64_t sector) { m_Failing.insert(sector); }

  int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept override {
    reads.push_back({firstSector, count});
    const uint64_t total = m_Medium.size() / m_SectorBytes;
    for (uint64_t s = firstSector; s < firstSector + count; ++s) {
      if (s >= total || m_Failing.count(s)) return 1627;
    }
    std::memcpy(buffer, m_Medium.data() + firstSector * m_SectorBytes, uint64_t{count} * m_SectorBytes);
    return 0;
  }

  const uint8_t* SectorData(uint64_t sector) const { return m_Medium.data() + sector * m_SectorBytes; }
  const std::vector<uint8_t>& Medium() const { return m_Medium; }

  std::vector<VolumeRead> reads;

 private:
  std::vector<uint8_t> m_Medium;
  uint32_t m_SectorBytes;
  std::set<uint64_t> m_Failing;
};
