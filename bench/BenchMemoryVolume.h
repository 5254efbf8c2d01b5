// A volume of 2048-byte sectors over bytes in memory, for benchmarks that run a reader
// without a drive or an image file. It reads the caller's bytes in place, so a large
// image is not copied. Sectors past the end read as zeros.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Kernel/support/FakeVolumeBase.h"

class BenchMemoryVolume final : public testsupport::FakeVolumeBase {
 public:
  explicit BenchMemoryVolume(const std::vector<u8>* bytes) : FakeVolumeBase("M:", "Memory Drive"), m_pBytes(bytes) {}

  u64 SectorCount() const override { return m_pBytes->size() / kSectorBytes; }
  u64 ReadCount() const { return m_nReads; }

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    ++m_nReads;
    u8* out = static_cast<u8*>(buffer);
    const u64 bytes = u64{count} * kSectorBytes;
    std::memset(out, 0, bytes);
    const u64 from = firstSector * kSectorBytes;
    if (from < m_pBytes->size()) std::memcpy(out, m_pBytes->data() + from, std::min<u64>(bytes, m_pBytes->size() - from));
    return 0;
  }

 private:
  const std::vector<u8>* m_pBytes;
  u64 m_nReads = 0;
};
