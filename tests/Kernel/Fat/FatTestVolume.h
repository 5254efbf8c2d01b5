// A volume of 2048-byte sectors for the FAT reader's tests: an image file made by
// the real tools, placed after lead sectors and followed by tail sectors, with
// sectors a test zeroes, replaces or makes unreadable on top. Without an image it is
// a medium of zeros to write hand-built structures into. Reads beyond the end fail,
// so a reader that strays off the medium is caught.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Kernel/Volume/VolumeIO.h"

namespace fattest {

class FatTestVolume : public IVolumeIO {
 public:
  static constexpr u32 kSectorBytes = 2048;

  // A medium of zeros.
  explicit FatTestVolume(u64 totalSectors);
  // The image at sectors lead .. lead + image sectors - 1 of the volume.
  FatTestVolume(const std::filesystem::path& image, u64 leadSectors, u64 tailSectors);
  ~FatTestVolume() override;
  FatTestVolume(const FatTestVolume&) = delete;
  FatTestVolume& operator=(const FatTestVolume&) = delete;

  bool IsOpen() const { return m_nTotal > 0; }
  u64 TotalSectors() const { return m_nTotal; }

  // Changes on top of the medium, in volume sector numbers.
  void ZeroSectors(u64 first, u64 count);
  void WriteBytes(u64 sector, u32 offset, const std::vector<u8>& bytes);
  void FailSector(u64 sector) { m_Failing.insert(sector); }
  // The bytes the volume holds now.
  std::vector<u8> ReadBack(u64 sector, u32 count);

  // Track 0 starts here (GetTrackCount answers 1).
  void SetTrackStart(i64 start) { m_nTrackStart = start; }
  void SetDescription(std::string name, std::string description) {
    m_Name = std::move(name);
    m_Description = std::move(description);
  }

  // Sector ranges [first, end) that may hold anything but zeros: the image's data
  // extents and every sector written on top. Sectors outside them read as zeros.
  std::vector<std::pair<u64, u64>> DataRanges() const;

  u64 sectorsRead = 0;
  int readCalls = 0;

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override;
  int GetDeviceType(int* out) override;
  int GetVolumeType(int* out) override;
  int GetGeometry(VolumeGeometry* out) override;
  int GetDescription(std::string* out) override;
  int Reserved6() override { return 0; }
  int GetIndex() override { return 0; }
  int GetName(std::string* out) override;
  int Open(const DeviceRecord*, int) override { return 1; }
  int ReadRawSectors(u64, void*, u32) override { return 1627; }
  int GetTrackCount() override { return 1; }
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override;
  int GetTotalBytes(i64* out) override;

 private:
  void ReadOne(u64 sector, u8* out);

  int m_nFile = -1;
  u64 m_nLead = 0;
  u64 m_nImageSectors = 0;
  u64 m_nTotal = 0;
  i64 m_nTrackStart = 0;
  std::string m_Name;
  std::string m_Description = "Test Drive";
  std::map<u64, std::vector<u8>> m_Written;  // whole sectors
  std::set<u64> m_Failing;
};

}  // namespace fattest
