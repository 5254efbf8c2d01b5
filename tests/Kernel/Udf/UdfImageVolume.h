// A volume over a disc image file of 2048-byte sectors, for the UDF tests: one data
// track over the whole image unless told otherwise, sectors that can be made
// unreadable, and a count of the sectors read.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Volume/VolumeIO.h"

namespace udftest {

// Serves sector reads from a read-only descriptor on an image file, whose size, taken once at
// construction, bounds every read and feeds the geometry and byte totals. Tests steer it through
// public fields: the track list answers the track queries but does not limit reads, and the
// unreadable set makes chosen sectors fail. Copying is deleted because the destructor closes the
// descriptor.
class UdfImageVolume : public IVolumeIO {
 public:
  struct Track {
    i64 start;
    i64 length;
    int isAudio;
  };

  explicit UdfImageVolume(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY)) {
    if (m_fd >= 0) {
      const off_t size = ::lseek(m_fd, 0, SEEK_END);
      // A partial last sector is dropped: 5000 bytes give 2 sectors.
      m_totalSectors = size > 0 ? static_cast<u64>(size) / 2048 : 0;
    }
    // Runs even when the open failed, so there is still one data track, of length 0.
    tracks.push_back({0, static_cast<i64>(m_totalSectors), 0});
  }
  ~UdfImageVolume() override {
    if (m_fd >= 0) ::close(m_fd);
  }
  UdfImageVolume(const UdfImageVolume&) = delete;
  UdfImageVolume& operator=(const UdfImageVolume&) = delete;

  bool IsOpen() const { return m_fd >= 0; }
  u64 TotalSectors() const { return m_totalSectors; }

  std::vector<Track> tracks;
  std::set<u64> unreadable;  // a read touching one of these fails with 23
  // Grows only by whole successful reads, while readCalls also counts the failed ones.
  u64 sectorsRead = 0;
  u64 readCalls = 0;

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    ++readCalls;
    if (m_fd < 0) return 21;
    // Checked before the range, so a listed sector past the end gives 23, not 27.
    for (u32 i = 0; i < count; ++i) {
      if (unreadable.count(firstSector + i)) return 23;
    }
    // Subtracting avoids overflow in firstSector + count, and the first test keeps the subtraction
    // from wrapping. With 100 sectors, 3 from sector 98 fail, as only 2 remain.
    if (firstSector >= m_totalSectors || count > m_totalSectors - firstSector) return 27;
    const size_t bytes = size_t{count} * 2048;
    const ssize_t got = ::pread(m_fd, buffer, bytes, static_cast<off_t>(firstSector * 2048));
    if (got != static_cast<ssize_t>(bytes)) return 23;
    sectorsRead += count;
    return 0;
  }
  int GetDeviceType(int* out) override {
    *out = 4;
    return 0;
  }
  int GetVolumeType(int* out) override {
    *out = 256;
    return 0;
  }
  int GetGeometry(VolumeGeometry* out) override {
    *out = VolumeGeometry{};
    out->bytesPerSector = 2048;
    out->totalSectors = m_totalSectors;
    out->total512Units = m_totalSectors * 4;
    return 0;
  }
  int GetDescription(std::string* out) override {
    *out = "Image Drive";
    return 0;
  }
  int Reserved6() override { return 0; }
  int GetIndex() override { return 0; }
  int GetName(std::string* out) override {
    *out = "E:";
    return 0;
  }
  int Open(const DeviceRecord*, int) override { return 1; }
  int ReadRawSectors(u64, void*, u32) override { return 1627; }
  int GetTrackCount() override { return static_cast<int>(tracks.size()); }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override {
    // Indexes start at 0; a bad one returns 0 and leaves the outputs untouched, while success is
    // 1, unlike ReadSectors.
    if (index < 0 || index >= static_cast<int>(tracks.size())) return 0;
    *start = tracks[static_cast<size_t>(index)].start;
    *length = tracks[static_cast<size_t>(index)].length;
    *isAudio = tracks[static_cast<size_t>(index)].isAudio;
    return 1;
  }
  int GetTotalBytes(i64* out) override {
    *out = static_cast<i64>(m_totalSectors * 2048);
    return 1;
  }

 private:
  int m_fd;
  u64 m_totalSectors = 0;
};

}  // namespace udftest
