// An optical drive opened as a raw device and driven with MMC commands through the
// platform's SCSI pass-through.
#pragma once

#include <memory>
#include <string>

#include "Kernel/Device/Device.h"
#include "Kernel/Device/MmcCommands.h"
#include "Kernel/Device/TableOfContents.h"
#include "platform/Device/DeviceHandle.h"

class KCdRomDevice : public ICdDevice {
 public:
  static constexpr int kTrackSizeSlots = 100;

  KCdRomDevice();
  ~KCdRomDevice() override;
  KCdRomDevice(const KCdRomDevice&) = delete;
  KCdRomDevice& operator=(const KCdRomDevice&) = delete;

  int Open(int deviceType, int number) override;
  int Close() override;
  int IsOpen() override;
  int GetNumber() override;
  int ReadSectors(u64 firstSector, void* buffer, u32 count) override;
  int GetDeviceType(int* out) override;
  int GetGeometry(VolumeGeometry* out) override;
  int GetDescription(std::string* out) override;
  int Reserved9() override;

  int ReadRawSectors(u64 firstSector, void* buffer, u32 count) override;
  int GetTrackCount() override;
  int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) override;
  int GetTotalBytes(i64* out) override;

 private:
  enum class Sense { Wanted, NotWanted };

  // Sends one command; 0, or 1627 when the platform refused the request or the drive
  // answered with sense data.
  int SendCommand(const mmc::CommandBlock& command, void* data, u32 dataLength, Sense sense);
  int ReadBlocks(const mmc::CommandBlock& command, u64 firstSector, void* buffer, u32 count,
                 u32 sectorSize);
  int RefreshGeometry();
  void ReadToc();
  void MarkGeometryNotComputed();
  bool GeometryComputed() const;

  std::unique_ptr<platform::IDeviceHandle> m_handle;
  int m_deviceType = -1;
  int m_number = -1;
  VolumeGeometry m_geometry{};
  platform::ScsiAddress m_scsiAddress{};
  KTableOfContents m_toc;
  u32 m_trackSizes[kTrackSizeSlots] = {};
};
