// The volume over one optical drive of the device list: reads in pieces of 32 sectors,
// offsets sector numbers by the start of its region, and reports the geometry as the
// readers expect it. Unreadable sectors read as zeros and never fail a read.
#pragma once

#include <string>

#include "Kernel/Volume/DeviceRecord.h"
#include "Kernel/Volume/VolumeIO.h"

class IDevice;
class ICdDevice;

class KCdVolume : public IVolumeIO {
 public:
  static constexpr u32 kPieceSectors = 32;

  KCdVolume() = default;
  ~KCdVolume() override;
  KCdVolume(const KCdVolume&) = delete;
  KCdVolume& operator=(const KCdVolume&) = delete;

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override;
  int GetDeviceType(int* out) override;
  int GetVolumeType(int* out) override;
  int GetGeometry(VolumeGeometry* out) override;
  int GetDescription(std::string* out) override;
  int Reserved6() override;
  int GetIndex() override;
  int GetName(std::string* out) override;
  int Open(const DeviceRecord* record, int index) override;

  int ReadRawSectors(u64 firstSector, void* buffer, u32 count) override;
  int GetTrackCount() override;
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override;
  int GetTotalBytes(i64* out) override;

 private:
  // Reads one kind of sector through read; see ReadSectors.
  template <typename ReadFn>
  int ReadInPieces(u64 firstSector, void* buffer, u32 count, u32 sectorSize, ReadFn read);
  u64 RegionStart() const;
  ICdDevice* CdDevice() const;
  void ReleaseDevice();

  IDevice* m_pDevice = nullptr;
  DeviceRecord m_record;
  int m_index = 0;
};
