// A readable volume of 2048-byte sectors, with the optical queries the readers use.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "RawScanVolume.h"
#include "Kernel/Volume/DeviceRecord.h"
#include "Kernel/Device/VolumeGeometry.h"

// The read comes first after the destructor, from the plug-in boundary, so a Deep Scan
// recogniser handed this volume calls the same slot.
class IVolumeIO : public IRawScanVolume {
 public:
  ~IVolumeIO() override = default;
  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override = 0;
  virtual int GetDeviceType(int* out) = 0;
  virtual int GetVolumeType(int* out) = 0;
  virtual int GetGeometry(VolumeGeometry* out) = 0;
  virtual int GetDescription(std::string* out) = 0;
  virtual int Reserved6() = 0;
  virtual int GetIndex() = 0;
  virtual int GetName(std::string* out) = 0;
  // 1 on success, 0 on failure.
  virtual int Open(const DeviceRecord* record, int index) = 0;
  // 2352-byte raw sectors.
  virtual int ReadRawSectors(u64 firstSector, void* buffer, u32 count) = 0;
  virtual int GetTrackCount() = 0;
  // 1 or 0; start and length in 2048-byte sectors as the table of contents gives them.
  virtual int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) = 0;
  virtual int GetTotalBytes(i64* out) = 0;
};
