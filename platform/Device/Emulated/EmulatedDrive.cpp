/*
 * Answers the device interface from a disc image instead of hardware. Opening yields a drive even
 * when its image is unusable; the drive then has no medium and the reason is reported. Commands
 * are checked here and executed by the responder, which fills the request and tells whether an
 * unreadable sector ended it; the other queries are answered directly. After Close the image is
 * gone and the interface's methods return the invalid handle error.
 */
#include "platform/Device/Emulated/EmulatedDrive.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/Device/Emulated/UnusableImageReport.h"
#include "platform/Device/StorageDescriptor.h"
#include "platform/Win32Error.h"

namespace platform::emulated {

namespace {

DriveIdentity EmulatedIdentity() { return DriveIdentity{"ORVANE", "Emulated Drive", "1.0"}; }

}  // namespace

// The responder borrows the image through a raw pointer, so image_ has to be initialised first;
// the declaration order in the class ensures that, not the order of this list.
EmulatedDrive::EmulatedDrive(int number, std::unique_ptr<DiscImage> image)
    : number_(number),
      image_(std::move(image)),
      responder_(image_.get(), EmulatedIdentity()),
      failedReadDelayMs_(FailedReadDelayMs()) {}

int EmulatedDrive::PassThrough(PassThroughRequest& request) {
  if (closed_) return kErrorInvalidHandle;
  bool needsBuffer = request.direction != DataDirection::None && request.dataLength > 0;
  if (request.cdbLength == 0 || request.cdbLength > sizeof(request.cdb) ||
      request.senseLength > kMaxSenseLength || (needsBuffer && request.data == nullptr)) {
    return kErrorInvalidParameter;
  }
  // The wait comes after the command, so the reply is already filled in while the calling thread
  // sleeps. The result stays 0 because the request did reach the drive.
  if (responder_.Execute(request) == CommandEnd::kUnreadableSector && failedReadDelayMs_ > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(failedReadDelayMs_));
  }
  return kErrorSuccess;
}

// Counts 2048 bytes per sector even for raw images: 1000 sectors of 2352 bytes give 2048000.
int EmulatedDrive::GetLengthInfo(uint64_t* bytes) {
  if (closed_) return kErrorInvalidHandle;
  if (bytes == nullptr) return kErrorInvalidParameter;
  *bytes = image_ ? image_->SectorCount() * 2048 : 0;
  return kErrorSuccess;
}

int EmulatedDrive::GetScsiAddress(ScsiAddress* address) {
  if (closed_) return kErrorInvalidHandle;
  if (address == nullptr) return kErrorInvalidParameter;
  *address = ScsiAddress{};
  address->length = sizeof(ScsiAddress);
  address->portNumber = static_cast<uint8_t>(std::clamp(number_, 0, 255));
  return kErrorSuccess;
}

int EmulatedDrive::GetDriveGeometry(DiskGeometry* /*geometry*/) {
  if (closed_) return kErrorInvalidHandle;
  return kErrorInvalidFunction;
}

int EmulatedDrive::QueryStorageProperty(uint8_t* reply, uint32_t replySize) {
  if (closed_) return kErrorInvalidHandle;
  const DriveIdentity& id = responder_.Identity();
  uint32_t written = BuildStorageDescriptor(id.vendor, id.product, id.revision, kBusTypeScsi, reply,
                                            replySize);
  return written > 0 ? kErrorSuccess : kErrorInsufficientBuffer;
}

int EmulatedDrive::Close() {
  if (closed_) return kErrorInvalidHandle;
  closed_ = true;
  // The responder must drop its pointer before the image is freed; it keeps the identity.
  responder_ = MmcResponder(nullptr, responder_.Identity());
  image_.reset();
  return kErrorSuccess;
}

uint32_t FailedReadDelayMs() {
  const char* text = std::getenv("ORVANE_FAILED_READ_MS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // A partly numeric value such as 50ms leaves end on the m and counts as 0, while 90000 is cut to
  // 60000. strtoull accepts a minus sign and would wrap -1 to a huge number, hence the separate
  // test.
  if (*end != '\0' || text[0] == '-') return 0;
  return static_cast<uint32_t>(std::min<unsigned long long>(value, EmulatedDrive::kMaxFailedReadDelayMs));
}

bool MeansNoMedium(const std::string& imageSetting) {
  return imageSetting.empty() || imageSetting == "none";
}

int OpenEmulatedDrive(int number, const std::string& imageSetting,
                      std::unique_ptr<IDeviceHandle>* out) {
  if (out == nullptr) return kErrorInvalidParameter;
  out->reset();
  std::unique_ptr<DiscImage> image;
  if (!MeansNoMedium(imageSetting)) {
    std::string detail;
    int result = DiscImage::Open(imageSetting, &image, &detail);
    // An image that cannot be used leaves a drive without a medium rather than no
    // drive at all, which the user would have no way to explain.
    if (result != kErrorSuccess) {
      ReportUnusableImageOnce(number, imageSetting, detail);
      image.reset();
    } else if (image->SectorCount() > 0 && !image->HasReadableSector()) {
      // The disc stays in the drive and every read of it fails, as the mapfile says;
      // without a word the scan would simply find nothing.
      ReportNothingReadableOnce(number, imageSetting, image->FilesWithoutReadableSector());
    }
  }
  *out = std::make_unique<EmulatedDrive>(number, std::move(image));
  return kErrorSuccess;
}

}  // namespace platform::emulated
