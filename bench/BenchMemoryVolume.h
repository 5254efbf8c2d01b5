// A volume of 2048-byte sectors over bytes in memory, for benchmarks that run a reader
// without a drive or an image file. Sectors past the end read as zeros.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Kernel/Base/Result.h"
#include "Kernel/Volume/DeviceRecord.h"
#include "Kernel/Volume/VolumeIO.h"

class BenchMemoryVolume final : public IVolumeIO {
 public:
  static constexpr u32 kSectorBytes = 2048;

  explicit BenchMemoryVolume(const std::vector<u8>* bytes) : m_pBytes(bytes) {}

  u64 SectorCount() const { return m_pBytes->size() / kSectorBytes; }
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
    *out = static_cast<i64>(m_pBytes->size());
    return 0;
  }

 private:
  const std::vector<u8>* m_pBytes;
  u64 m_nReads = 0;
};
