// An optical volume of 2048-byte sectors over bytes in memory, for tests, benches and
// fuzz targets that run a reader without a drive or an image file. It either keeps its
// own copy of the bytes (after any leading sectors of zeros, padded to whole sectors) or
// reads the caller's bytes in place, so a large image is not copied. Sectors past the
// end read as zeros with result 0, as the optical volume answers for sectors it cannot
// read. Only engine headers: no test framework.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "Kernel/support/FakeVolumeBase.h"

namespace testsupport {

class MemoryVolume : public FakeVolumeBase {
 public:
  // A copy of bytes after leadSectors sectors of zeros.
  explicit MemoryVolume(std::vector<u8> bytes, u64 leadSectors = 0) : MemoryVolume() {
    const size_t lead = static_cast<size_t>(leadSectors) * kSectorBytes;
    if (lead) bytes.insert(bytes.begin(), lead, 0);
    bytes.resize((bytes.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes);
    m_Owned = std::move(bytes);
    m_Bytes = m_Owned;
  }
  MemoryVolume(const u8* bytes, size_t size, u64 leadSectors = 0)
      : MemoryVolume(std::vector<u8>(bytes, bytes + size), leadSectors) {}
  // The caller's bytes, read in place; they must outlive the volume. A last part sector
  // is not part of the medium.
  explicit MemoryVolume(const std::vector<u8>* bytesInPlace) : MemoryVolume() { m_Bytes = *bytesInPlace; }

  MemoryVolume(const MemoryVolume&) = delete;
  MemoryVolume& operator=(const MemoryVolume&) = delete;

  u64 SectorCount() const override { return m_Bytes.size() / kSectorBytes; }
  // The medium's bytes, whole sectors.
  std::span<const u8> Bytes() const { return m_Bytes.first(SectorCount() * kSectorBytes); }
  // The bytes of a file of size bytes at sector start, as far as the medium holds them.
  std::vector<u8> BytesAt(u64 start, i64 size) const {
    std::vector<u8> out(static_cast<size_t>(size), 0);
    const std::span<const u8> medium = Bytes();
    const u64 offset = start * kSectorBytes;
    if (offset < medium.size()) {
      const size_t n = std::min<size_t>(out.size(), medium.size() - offset);
      std::memcpy(out.data(), medium.data() + offset, n);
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
    const std::span<const u8> medium = Bytes();
    if (firstSector < SectorCount()) {
      const u64 from = firstSector * kSectorBytes;
      std::memcpy(out, medium.data() + from, std::min<u64>(bytes, medium.size() - from));
    }
    return 0;
  }

 private:
  MemoryVolume() : FakeVolumeBase("M:", "Memory Drive") {}

  std::vector<u8> m_Owned;
  std::span<const u8> m_Bytes;
  int m_nReads = 0;
  u64 m_nSectorsRead = 0;
};

}  // namespace testsupport
