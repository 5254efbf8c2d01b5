// A volume of 2048-byte sectors over a disc image file, for tests of the readers
// without a drive: the image may sit after lead sectors and before tail sectors of
// zeros, and a test may write over sectors or make them unreadable. Without an image
// it is a medium of zeros to write hand-built structures into. One data track covers
// the whole medium unless tracks are set. A read that touches an unreadable sector or
// runs past the end fails as a whole and leaves the buffer alone, so a reader that
// strays off the medium is caught.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Kernel/support/FakeVolumeBase.h"

namespace testsupport {

class TestImageVolume : public FakeVolumeBase {
 public:
  static constexpr int kUnreadableResult = 1117;
  static constexpr int kPastEndResult = 1627;

  // No medium until OpenImage.
  TestImageVolume() : FakeVolumeBase("E:", "Image Drive") {}
  // A medium of zeros.
  explicit TestImageVolume(u64 totalSectors);
  // The image at sectors lead .. lead + image sectors - 1 of the volume.
  explicit TestImageVolume(const std::filesystem::path& image, u64 leadSectors = 0, u64 tailSectors = 0);
  ~TestImageVolume() override;
  TestImageVolume(const TestImageVolume&) = delete;
  TestImageVolume& operator=(const TestImageVolume&) = delete;

  // Opens the image in place of the medium; a last part sector reads as if padded with zeros.
  bool OpenImage(const std::filesystem::path& image, u64 leadSectors = 0, u64 tailSectors = 0);
  bool IsOpen() const { return m_nFile >= 0 || m_nSectors > 0; }
  u64 SectorCount() const override { return m_nSectors; }

  // Changes on top of the medium, in volume sector numbers.
  void ZeroSectors(u64 first, u64 count);
  void WriteBytes(u64 sector, u32 offset, const std::vector<u8>& bytes);
  // The bytes the volume holds now, unreadable sectors included.
  std::vector<u8> ReadBack(u64 sector, u32 count) const;

  // Sector ranges [first, end) that may hold anything but zeros: the image's data
  // extents and every sector written on top. Sectors outside them read as zeros.
  std::vector<std::pair<u64, u64>> DataRanges() const;

  std::set<u64> unreadable;  // a read touching one of these fails with kUnreadableResult
  u64 sectorsRead = 0;       // by reads that succeeded
  int readCalls = 0;

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override;

 private:
  void CloseImage();
  bool InImage(u64 first, u64 count) const;
  // The medium's bytes of sectors [first, first + count), written sectors on top.
  bool Fill(u64 first, u32 count, u8* out) const;

  int m_nFile = -1;
  u64 m_nLead = 0;
  u64 m_nImageSectors = 0;
  u64 m_nSectors = 0;
  std::map<u64, std::vector<u8>> m_Written;  // whole sectors
};

}  // namespace testsupport
