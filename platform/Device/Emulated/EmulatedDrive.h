// An optical drive answered from a disc image (DiscImage.h, MmcResponder.h).
//
// Queries: the length is the sector count x 2048 (0 without a medium); the SCSI
// address is port = drive number (at most 255), path, target and LUN 0; the drive
// geometry is refused with 1 (invalid function), so callers fall back as they do on a
// drive that refuses it; the storage property names vendor "ORVANE", product
// "Emulated Drive", revision "1.0", bus type SCSI (1).
//
// A real drive retries an unreadable sector for seconds before it gives up. So that a
// slow damaged disc can be tried without one, ORVANE_FAILED_READ_MS (read when the drive
// is made; 0 to 60000) makes every read command that ends on an unreadable sector take
// that many milliseconds.
#pragma once

#include <memory>
#include <string>

#include "platform/Device/DeviceHandle.h"
#include "platform/Device/Emulated/DiscImage.h"
#include "platform/Device/Emulated/MmcResponder.h"

namespace platform::emulated {

class EmulatedDrive : public IDeviceHandle {
 public:
  static constexpr uint32_t kMaxFailedReadDelayMs = 60000;

  // image may be null: a drive without a medium.
  EmulatedDrive(int number, std::unique_ptr<DiscImage> image);

  int PassThrough(PassThroughRequest& request) override;
  int GetLengthInfo(uint64_t* bytes) override;
  int GetScsiAddress(ScsiAddress* address) override;
  int GetDriveGeometry(DiskGeometry* geometry) override;
  int QueryStorageProperty(uint8_t* reply, uint32_t replySize) override;
  // Releases the image; later calls give 6 (invalid handle).
  int Close() override;

 private:
  int number_;
  std::unique_ptr<DiscImage> image_;
  MmcResponder responder_;
  bool closed_ = false;
  uint32_t failedReadDelayMs_ = 0;
};

// The delay of ORVANE_FAILED_READ_MS in milliseconds: 0 when unset or not a number,
// at most EmulatedDrive::kMaxFailedReadDelayMs.
uint32_t FailedReadDelayMs();

// True when an image setting means "a drive with no disc in it": empty or "none".
bool MeansNoMedium(const std::string& imageSetting);

// Opens drive number over the image named by imageSetting (see MeansNoMedium). An
// image that cannot be opened gives a drive without a medium, and standard error
// says once which image and why; so it does for an image whose mapfiles leave no
// sector readable, which stays in the drive. Returns 0, or 87 without out.
int OpenEmulatedDrive(int number, const std::string& imageSetting,
                      std::unique_ptr<IDeviceHandle>* out);

}  // namespace platform::emulated
