// A real optical drive, /dev/srN, reached through the Linux SG_IO ioctl.
//
// The drive is opened read-write and non-blocking (so a drive without a disc opens),
// or read-only when writing is not allowed. Queries: the length from BLKGETSIZE64;
// the SCSI address from SCSI_IOCTL_GET_IDLUN, else from the sysfs device name; the
// drive geometry is refused with 1 (invalid function), which callers answer with the
// same 2048 x 32 x 64 geometry such a drive would report; the storage property from
// the drive's INQUIRY data with the bus type its sysfs path shows.
#pragma once

#include <memory>
#include <string>

#include "platform/Device/DeviceHandle.h"

namespace platform {

class SgIoDevice : public IDeviceHandle {
 public:
  SgIoDevice(int fd, int number);
  ~SgIoDevice() override;
  SgIoDevice(const SgIoDevice&) = delete;
  SgIoDevice& operator=(const SgIoDevice&) = delete;

  int PassThrough(PassThroughRequest& request) override;
  int GetLengthInfo(uint64_t* bytes) override;
  int GetScsiAddress(ScsiAddress* address) override;
  int GetDriveGeometry(DiskGeometry* geometry) override;
  int QueryStorageProperty(uint8_t* reply, uint32_t replySize) override;
  int Close() override;

 private:
  std::string SysfsDevicePath() const;

  int fd_;
  int number_;
};

// "/dev/srN" for drive number N.
std::string SgIoDevicePath(int number);

// Opens /dev/srN. Returns 0, 2 when there is no such drive, or another Win32 error.
int OpenSgIoDevice(int number, std::unique_ptr<IDeviceHandle>* out);

}  // namespace platform
