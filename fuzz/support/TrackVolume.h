// An optical volume over bytes in memory whose table of contents, names, stated
// sector size and raw reads the fuzz target chooses: the disc object lists and mounts
// whatever tracks a damaged table claims, and writes audio tracks from raw reads.
// Cooked sector n is bytes [n * 2048, (n + 1) * 2048) of the medium, raw sector n
// bytes [n * 2352, (n + 1) * 2352); both read as zeros past the end. A raw read that
// touches a sector from rawUnreadableFrom on fails.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Kernel/support/FakeVolumeBase.h"
#include "platform/Win32Error.h"

namespace fuzzing {

struct TrackEntry {
  i64 start = 0;
  i64 length = 0;
  bool audio = false;
  bool unknown = false;  // GetTrackInfo answers 0
};

class TrackVolume final : public testsupport::FakeVolumeBase {
 public:
  static constexpr u32 kRawSectorBytes = 2352;

  // bytes is padded to whole sectors.
  explicit TrackVolume(std::vector<u8> bytes) : FakeVolumeBase("F:", "Fuzz Drive"), m_Bytes(std::move(bytes)) {
    m_Bytes.resize((m_Bytes.size() + kSectorBytes - 1) / kSectorBytes * kSectorBytes);
  }

  std::vector<TrackEntry> trackTable;
  int trackCount = 0;  // what GetTrackCount answers; may disagree with the table
  u32 statedBytesPerSector = kSectorBytes;  // the geometry's, 0 included, not the reads'
  u64 rawUnreadableFrom = ~u64{0};

  u64 SectorCount() const override { return m_Bytes.size() / kSectorBytes; }
  const std::vector<u8>& Bytes() const { return m_Bytes; }

  // The bytes a raw read of sector gives (when it succeeds).
  void RawSector(u64 sector, u8* out) const {
    std::memset(out, 0, kRawSectorBytes);
    if (sector >= m_Bytes.size()) return;
    const u64 from = sector * kRawSectorBytes;
    if (from < m_Bytes.size()) std::memcpy(out, m_Bytes.data() + from, std::min<u64>(kRawSectorBytes, m_Bytes.size() - from));
  }

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    u8* out = static_cast<u8*>(buffer);
    for (u32 i = 0; i < count; ++i, out += kSectorBytes) {
      const u64 sector = firstSector + i;
      if (sector < SectorCount()) {
        std::memcpy(out, m_Bytes.data() + sector * kSectorBytes, kSectorBytes);
      } else {
        std::memset(out, 0, kSectorBytes);
      }
    }
    return 0;
  }
  int ReadRawSectors(u64 firstSector, void* buffer, u32 count) override {
    if (count > 0 && firstSector + count > rawUnreadableFrom) return platform::kErrorFunctionFailed;
    u8* out = static_cast<u8*>(buffer);
    for (u32 i = 0; i < count; ++i) RawSector(firstSector + i, out + static_cast<size_t>(i) * kRawSectorBytes);
    return 0;
  }
  int GetGeometry(VolumeGeometry* out) override {
    *out = VolumeGeometry{};
    out->bytesPerSector = statedBytesPerSector;
    out->totalSectors = SectorCount();
    out->total512Units = SectorCount() * 4;
    return 0;
  }
  int GetTrackCount() override { return trackCount; }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override {
    if (index < 0 || static_cast<size_t>(index) >= trackTable.size() || trackTable[static_cast<size_t>(index)].unknown) {
      return 0;
    }
    const TrackEntry& track = trackTable[static_cast<size_t>(index)];
    if (start) *start = track.start;
    if (length) *length = track.length;
    if (isAudio) *isAudio = track.audio ? 1 : 0;
    return 1;
  }
  int GetTotalBytes(i64* out) override {
    *out = static_cast<i64>(m_Bytes.size());
    return 0;
  }

 private:
  std::vector<u8> m_Bytes;
};

}  // namespace fuzzing
