// A volume for tests: its bytes are a function of sector and offset, so media of any
// size cost no memory, and it logs every ReadSectors call it answers.
//
// It answers like the optical volume: reads go to the device in pieces of 32
// sectors, and a piece that touches a sector beyond the end of the medium or a
// sector listed as unreadable comes back as zeros with result 0.
#pragma once

#include <cstring>
#include <set>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/support/FakeVolumeBase.h"

namespace testsupport {

class LoggingVolume : public testsupport::FakeVolumeBase {
 public:
  struct Request {
    u64 first;
    u32 count;
    bool operator==(const Request&) const = default;
  };

  explicit LoggingVolume(u64 totalSectors, u32 bytesPerSector = 2048, int deviceType = 4)
      : FakeVolumeBase("", "Test Volume"),
        m_totalSectors(totalSectors),
        m_bytesPerSector(bytesPerSector),
        m_deviceType(deviceType) {}

  // The byte at offset of a sector, as the medium holds it.
  static u8 ByteAt(u64 sector, u32 offset) {
    const u64 x = sector * 0x9E3779B97F4A7C15ull + offset * 0x2545F4914F6CDD1Dull;
    return static_cast<u8>((x >> 29) ^ (x >> 47) ^ offset);
  }
  // count bytes of the medium starting at byte offset of sector.
  std::vector<u8> Expected(u64 sector, u64 offset, u64 count) const {
    std::vector<u8> bytes(count);
    for (u64 i = 0; i < count; ++i) {
      const u64 at = offset + i;
      bytes[i] = ByteAt(sector + at / m_bytesPerSector, static_cast<u32>(at % m_bytesPerSector));
    }
    return bytes;
  }

  std::vector<Request> requests;
  std::set<u64> unreadable;   // sectors whose piece reads as zeros
  std::set<u64> failing;      // a read touching one of these fails with 1627
  int readResult = 0;         // a nonzero value fails every read with it
  int deviceTypeResult = 0;   // a nonzero value fails GetDeviceType with it

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    requests.push_back({firstSector, count});
    if (readResult != 0) return readResult;
    for (u64 sector : failing) {
      if (sector >= firstSector && sector - firstSector < count) return 1627;
    }
    u8* out = static_cast<u8*>(buffer);
    for (u32 piece = 0; piece < count; piece += 32) {
      const u32 n = count - piece < 32 ? count - piece : 32;
      bool bad = false;
      for (u32 s = 0; s < n; ++s) {
        const u64 sector = firstSector + piece + s;
        if (sector >= m_totalSectors || unreadable.count(sector)) bad = true;
      }
      u8* dst = out + u64{piece} * m_bytesPerSector;
      if (bad) {
        std::memset(dst, 0, u64{n} * m_bytesPerSector);
        continue;
      }
      for (u32 s = 0; s < n; ++s) {
        for (u32 b = 0; b < m_bytesPerSector; ++b) {
          dst[u64{s} * m_bytesPerSector + b] = ByteAt(firstSector + piece + s, b);
        }
      }
    }
    return 0;
  }
  int GetDeviceType(int* out) override {
    if (deviceTypeResult != 0) return deviceTypeResult;
    *out = m_deviceType;
    return 0;
  }
  u64 SectorCount() const override { return m_totalSectors; }
  u32 BytesPerSector() const override { return m_bytesPerSector; }

 private:
  u64 m_totalSectors;
  u32 m_bytesPerSector;
  int m_deviceType;
};

}  // namespace testsupport
