// An optical volume over bytes in memory whose table of contents, names, stated
// sector size and raw reads the fuzz target chooses: the disc object lists and mounts
// whatever tracks a damaged table claims, and writes audio tracks from raw reads.
// Cooked sector n is bytes [n * 2048, (n + 1) * 2048) of the medium, raw sector n
// bytes [n * 2352, (n + 1) * 2352); both read as zeros past the end. A raw read that
// touches a sector from rawUnreadableFrom on fails.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "Kernel/support/MemoryVolume.h"
#include "platform/Win32Error.h"

namespace fuzzing {

struct TrackEntry {
  i64 start = 0;
  i64 length = 0;
  bool audio = false;
  bool unknown = false;  // GetTrackInfo answers 0
};

class TrackVolume final : public testsupport::MemoryVolume {
 public:
  static constexpr u32 kRawSectorBytes = 2352;

  // A copy of bytes, padded to whole sectors.
  explicit TrackVolume(std::vector<u8> bytes) : MemoryVolume(std::move(bytes)) { Describe(); }
  // The caller's whole sectors, read in place: no copy of a large medium per input.
  explicit TrackVolume(const std::vector<u8>* bytesInPlace) : MemoryVolume(bytesInPlace) { Describe(); }

  std::vector<TrackEntry> trackTable;
  int trackCount = 0;  // what GetTrackCount answers; may disagree with the table
  u32 statedBytesPerSector = kSectorBytes;  // the geometry's, 0 included, not the reads'
  u64 rawUnreadableFrom = ~u64{0};

  // The bytes a raw read of sector gives (when it succeeds).
  void RawSector(u64 sector, u8* out) const {
    const std::vector<u8>& bytes = Bytes();
    std::memset(out, 0, kRawSectorBytes);
    if (sector >= bytes.size()) return;
    const u64 from = sector * kRawSectorBytes;
    if (from < bytes.size()) std::memcpy(out, bytes.data() + from, std::min<u64>(kRawSectorBytes, bytes.size() - from));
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
    *out = static_cast<i64>(Bytes().size());
    return 0;
  }

 private:
  void Describe() {
    name = "F:";
    description = "Fuzz Drive";
  }
};

}  // namespace fuzzing
