// An optical volume over bytes in memory, for the Deep Scan tests. Sectors past the
// end of the medium read as zeros with result 0, as the optical volume answers.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Kernel/support/FakeVolumeBase.h"

namespace deepscantest {

class MemoryVolume final : public testsupport::FakeVolumeBase {
 public:
  explicit MemoryVolume(std::vector<u8> bytes) : FakeVolumeBase("M:", "Memory Drive"), m_Bytes(std::move(bytes)) {
    m_Bytes.resize((m_Bytes.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes);
  }

  u64 SectorCount() const override { return m_Bytes.size() / kSectorBytes; }
  const std::vector<u8>& Bytes() const { return m_Bytes; }
  // The bytes of a file of size bytes at sector start, as far as the medium holds them.
  std::vector<u8> BytesAt(u64 start, i64 size) const {
    std::vector<u8> out(static_cast<size_t>(size), 0);
    const u64 offset = start * kSectorBytes;
    if (offset < m_Bytes.size()) {
      const size_t n = std::min<size_t>(out.size(), m_Bytes.size() - offset);
      std::memcpy(out.data(), m_Bytes.data() + offset, n);
    }
    return out;
  }

  int ReadCount() const { return m_nReads; }

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    ++m_nReads;
    u8* out = static_cast<u8*>(buffer);
    for (u32 i = 0; i < count; ++i) {
      const u64 sector = firstSector + i;
      u8* to = out + static_cast<size_t>(i) * kSectorBytes;
      if (sector < SectorCount()) {
        std::memcpy(to, m_Bytes.data() + sector * kSectorBytes, kSectorBytes);
      } else {
        std::memset(to, 0, kSectorBytes);
      }
    }
    return 0;
  }

 private:
  std::vector<u8> m_Bytes;
  int m_nReads = 0;
};

}  // namespace deepscantest
