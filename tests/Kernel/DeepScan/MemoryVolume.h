// An optical volume over bytes in memory, for the Deep Scan tests. Sectors past the
// end of the medium read as zeros with result 0, as the optical volume answers.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Kernel/Base/Result.h"
#include "Kernel/Volume/VolumeIO.h"

namespace deepscantest {

class MemoryVolume final : public IVolumeIO {
 public:
  static constexpr u32 kSectorBytes = 2048;

  explicit MemoryVolume(std::vector<u8> bytes) : m_Bytes(std::move(bytes)) {
    m_Bytes.resize((m_Bytes.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes);
  }

  u64 SectorCount() const { return m_Bytes.size() / kSectorBytes; }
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

  void FailGeometry(bool fail) { m_bFailGeometry = fail; }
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
  int GetDeviceType(int* out) override {
    *out = kDeviceTypeOptical;
    return 0;
  }
  int GetVolumeType(int* out) override {
    *out = kVolumeTypePhysical;
    return 0;
  }
  int GetGeometry(VolumeGeometry* out) override {
    if (m_bFailGeometry) return kernel::kResultNotReady;
    *out = VolumeGeometry{};
    out->bytesPerSector = kSectorBytes;
    out->totalSectors = SectorCount();
    out->total512Units = SectorCount() * 4;
    return 0;
  }
  int GetDescription(std::string* out) override {
    *out = "Memory Drive";
    return 0;
  }
  int Reserved6() override { return 0; }
  int GetIndex() override { return 0; }
  int GetName(std::string* out) override {
    *out = "M:";
    return 0;
  }
  int Open(const DeviceRecord*, int) override { return 1; }
  int ReadRawSectors(u64, void*, u32) override { return kernel::kResultFailed; }
  int GetTrackCount() override { return 0; }
  int GetTrackInfo(int, i64*, i64*, int*) override { return 0; }
  int GetTotalBytes(i64* out) override {
    *out = static_cast<i64>(m_Bytes.size());
    return 0;
  }

 private:
  std::vector<u8> m_Bytes;
  bool m_bFailGeometry = false;
  int m_nReads = 0;
};

}  // namespace deepscantest
