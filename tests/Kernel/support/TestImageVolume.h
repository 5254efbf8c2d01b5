// A volume over a plain image file of 2048-byte sectors, for tests of the readers
// without a drive. Sectors can be marked unreadable, and reads are counted.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Kernel/Volume/VolumeIO.h"

namespace testsupport {

class TestImageVolume : public IVolumeIO {
 public:
  struct Track {
    i64 start;
    i64 length;
    int isAudio;
  };

  TestImageVolume() = default;
  ~TestImageVolume() override;
  TestImageVolume(const TestImageVolume&) = delete;
  TestImageVolume& operator=(const TestImageVolume&) = delete;

  // Opens the image; one data track covers it unless SetTracks says otherwise.
  bool OpenImage(const std::filesystem::path& path);

  // A read that touches one of these sectors reports 1117 (its sectors read as zeros).
  void SetUnreadable(std::set<u64> sectors) { m_Unreadable = std::move(sectors); }
  void SetTracks(std::vector<Track> tracks) { m_Tracks = std::move(tracks); }
  void SetBytesPerSector(u32 bytes) { m_nBytesPerSector = bytes; }
  // Geometry fails with this result when nonzero.
  void SetGeometryResult(int result) { m_nGeometryResult = result; }

  u64 SectorCount() const { return m_nSectors; }
  u64 ReadCalls() const { return m_nReadCalls; }
  u64 SectorsRead() const { return m_nSectorsRead; }

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override;
  int GetDeviceType(int* out) override;
  int GetVolumeType(int* out) override;
  int GetGeometry(VolumeGeometry* out) override;
  int GetDescription(std::string* out) override;
  int Reserved6() override { return 0; }
  int GetIndex() override { return 0; }
  int GetName(std::string* out) override;
  int Open(const DeviceRecord*, int) override { return m_nFile >= 0 ? 1 : 0; }
  int ReadRawSectors(u64, void*, u32) override { return 1627; }
  int GetTrackCount() override { return static_cast<int>(m_Tracks.size()); }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override;
  int GetTotalBytes(i64* out) override;

 private:
  int m_nFile = -1;
  u64 m_nSectors = 0;
  u32 m_nBytesPerSector = 2048;
  int m_nGeometryResult = 0;
  std::set<u64> m_Unreadable;
  std::vector<Track> m_Tracks;
  u64 m_nReadCalls = 0;
  u64 m_nSectorsRead = 0;
};

}  // namespace testsupport
