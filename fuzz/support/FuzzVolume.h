// A one-track optical volume over bytes in memory, for the fuzz targets that hand a
// reader a whole (small, hostile) medium. Sectors past the end read as zeros, as the
// optical volume answers for sectors it cannot read.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Win32Error.h"
#include "Kernel/Volume/VolumeIO.h"

namespace fuzzing {

class FuzzVolume final : public IVolumeIO {
 public:
  static constexpr u32 kSectorBytes = 2048;

  // The medium is leadingZeroSectors zeroed sectors, then bytes, padded to whole sectors.
  FuzzVolume(const u8* bytes, size_t size, u32 leadingZeroSectors = 0) {
    const size_t lead = static_cast<size_t>(leadingZeroSectors) * kSectorBytes;
    m_Bytes.assign((lead + size + kSectorBytes - 1) / kSectorBytes * kSectorBytes, 0);
    if (size) std::memcpy(m_Bytes.data() + lead, bytes, size);
  }

  u64 SectorCount() const { return m_Bytes.size() / kSectorBytes; }
  const std::vector<u8>& Bytes() const { return m_Bytes; }
  // Sectors read so far.
  u64 SectorsRead() const { return m_nSectorsRead; }

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    m_nSectorsRead += count;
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
    *out = VolumeGeometry{};
    out->bytesPerSector = kSectorBytes;
    out->totalSectors = SectorCount();
    out->total512Units = SectorCount() * 4;
    return 0;
  }
  int GetDescription(std::string* out) override {
    *out = "Fuzz Drive";
    return 0;
  }
  int Reserved6() override { return 0; }
  int GetIndex() override { return 0; }
  int GetName(std::string* out) override {
    *out = "F:";
    return 0;
  }
  int Open(const DeviceRecord*, int) override { return 1; }
  int ReadRawSectors(u64, void*, u32) override { return platform::kErrorFunctionFailed; }
  int GetTrackCount() override { return 1; }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override {
    if (index != 0) return 0;
    if (start) *start = 0;
    if (length) *length = static_cast<i64>(SectorCount());
    if (isAudio) *isAudio = 0;
    return 1;
  }
  int GetTotalBytes(i64* out) override {
    *out = static_cast<i64>(m_Bytes.size());
    return 0;
  }

 private:
  std::vector<u8> m_Bytes;
  u64 m_nSectorsRead = 0;
};

}  // namespace fuzzing
