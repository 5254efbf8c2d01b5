// The device interfaces: IDevice for any drive the engine opens, ICdDevice for the
// optical operations on top of it.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/Device/DeviceTypes.h"
#include "Kernel/Device/VolumeGeometry.h"

class IDevice {
 public:
  // Closes the device.
  virtual ~IDevice() = default;
  virtual int Open(int deviceType, int number) = 0;
  virtual int Close() = 0;
  virtual int IsOpen() = 0;
  // -1 when closed.
  virtual int GetNumber() = 0;
  virtual int ReadSectors(u64 firstSector, void* buffer, u32 count) = 0;
  // Result 0; out = 4 when open, -1 when closed.
  virtual int GetDeviceType(int* out) = 0;
  virtual int GetGeometry(VolumeGeometry* out) = 0;
  virtual int GetDescription(std::string* out) = 0;
  virtual int Reserved9() = 0;
};

class ICdDevice : public IDevice {
 public:
  // 2352-byte raw sectors.
  virtual int ReadRawSectors(u64 firstSector, void* buffer, u32 count) = 0;
  virtual int GetTrackCount() = 0;
  // 1 or 0; start and length in 2048-byte sectors.
  virtual int GetTrackInfo(int index, i64* start, i64* length, int* isAudio) = 0;
  // Returns 1.
  virtual int GetTotalBytes(i64* out) = 0;
};
