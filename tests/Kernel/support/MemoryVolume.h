// An optical volume of 2048-byte sectors over bytes in memory, for tests, benches and
// fuzz targets that run a reader without a drive or an image file. It either keeps its
// own copy of the bytes (after any leading sectors of zeros, padded to whole sectors) or
// reads the caller's bytes in place, so a large image is not copied. Sectors past the
// end read as zeros with result 0, as the optical volume answers for sectors it cannot
// read. Only engine headers: no test framework.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Kernel/support/FakeVolumeBase.h"

namespace testsupport {

class MemoryVolume : public FakeVolumeBase {
 public:
  // A copy of bytes after leadSectors sectors of zeros.
  explicit MemoryVolume(std::vector<u8> bytes, u64 leadSectors = 0)
      : FakeVolumeBase("M:", "Memory Drive"), m_Owned(Medium(std::move(bytes), leadSectors)), m_pBytes(&m_Owned) {}
  MemoryVolume(const u8* bytes, size_t size, u64 leadSectors = 0)
      : MemoryVolume(std::vector<u8>(bytes, bytes + size), leadSectors) {}
  // The caller's bytes, read in place; they must outlive the volume. A last part sector
  // is not part of the medium.
  explicit MemoryVolume(const std::vector<u8>* bytesInPlace)
      : FakeVolumeBase("M:", "Memory Drive"), m_pBytes(bytesInPlace) {}

  MemoryVolume(const MemoryVolume&) = delete;
  MemoryVolume& operator=(const MemoryVolume&) = delete;

  u64 SectorCount() const override { return m_pBytes->size() / kSectorBytes; }
  // The bytes the volume reads from: its copy, or the caller's.
  const std::vector<u8>& Bytes() const { return *m_pBytes; }
  // The bytes of a file of size bytes at sector start, as far as the medium holds them.
  std::vector<u8> BytesAt(u64 start, i64 size) const {
    std::vector<u8> out(static_cast<size_t>(size), 0);
    const u64 offset = start * kSectorBytes;
    if (offset < m_pBytes->size()) {
      const size_t n = std::min<size_t>(out.size(), m_pBytes->size() - offset);
      std::memcpy(out.data(), m_pBytes->data() + offset, n);
    }
    return out;
  }

  int ReadCount() const { return m_nReads; }
  u64 SectorsRead() const { return m_nSectorsRead; }

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    ++m_nReads;
    m_nSectorsRead += count;
    u8* out = static_cast<u8*>(buffer);
    const u64 bytes = u64{count} * kSectorBytes;
    std::memset(out, 0, bytes);
    if (firstSector < SectorCount()) {
      const u64 from = firstSector * kSectorBytes;
      const u64 medium = SectorCount() * kSectorBytes;
      std::memcpy(out, m_pBytes->data() + from, std::min<u64>(bytes, medium - from));
    }
    return 0;
  }

 private:
  // bytes after leadSectors sectors of zeros, padded to whole sectors.
  static std::vector<u8> Medium(std::vector<u8> bytes, u64 leadSectors) {
    const size_t lead = static_cast<size_t>(leadSectors) * kSectorBytes;
    if (lead) bytes.insert(bytes.begin(), lead, 0);
    bytes.resize((bytes.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes);
    return bytes;
  }

  std::vector<u8> m_Owned;
  const std::vector<u8>* m_pBytes;
  int m_nReads = 0;
  u64 m_nSectorsRead = 0;
};

}  // namespace testsupport
