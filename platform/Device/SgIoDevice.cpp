/*
 * Runs an optical drive through ioctls on one file descriptor, which the object owns from
 * construction until Close or the destructor. A SCSI command goes through BuildSgIoHeader, the
 * SG_IO ioctl and CompleteSgIo, and the storage property query sends its INQUIRY along that same
 * path. Closing sets fd_ to -1, after which the device calls return the invalid handle error.
 */
#include "platform/Device/SgIoDevice.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/scsi.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/Device/InquiryData.h"
#include "platform/Device/ScsiCodes.h"
#include "platform/Device/SgIoTranslation.h"
#include "platform/Device/StorageDescriptor.h"
#include "platform/Device/SysfsDevice.h"
#include "platform/Win32Error.h"

namespace platform {

namespace {

// Serves as both the buffer size and the allocation length in CDB byte 4, so it must fit in one
// byte; the identity texts end at byte 35.
constexpr uint8_t kInquiryAllocation = 96;

int IoctlRetrying(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

std::string SgIoDevicePath(int number) { return "/dev/sr" + std::to_string(number); }

SgIoDevice::SgIoDevice(int fd, int number) : fd_(fd), number_(number) {}

SgIoDevice::~SgIoDevice() {
  if (fd_ >= 0) ::close(fd_);
}

std::string SgIoDevice::SysfsDevicePath() const {
  std::string link = "/sys/block/sr" + std::to_string(number_) + "/device";
  char resolved[PATH_MAX];
  // Resolving the link yields the full device path, whose components show the bus and whose last
  // one can name the address. On failure the empty path makes the parsers answer SCSI bus and no
  // address.
  if (::realpath(link.c_str(), resolved) == nullptr) return {};
  return resolved;
}

int SgIoDevice::PassThrough(PassThroughRequest& request) {
  if (fd_ < 0) return kErrorInvalidHandle;
  // The header only points at this buffer and at the request's own memory, so both must outlive
  // the ioctl.
  uint8_t sense[kMaxSenseLength];
  sg_io_hdr_t hdr;
  int result = BuildSgIoHeader(request, sense, &hdr);
  if (result != kErrorSuccess) return result;
  if (IoctlRetrying(fd_, SG_IO, &hdr) < 0) return Win32ErrorFromErrno(errno);
  return CompleteSgIo(hdr, sense, request);
}

int SgIoDevice::GetLengthInfo(uint64_t* bytes) {
  if (fd_ < 0) return kErrorInvalidHandle;
  if (bytes == nullptr) return kErrorInvalidParameter;
  uint64_t size = 0;
  if (IoctlRetrying(fd_, BLKGETSIZE64, &size) < 0) return Win32ErrorFromErrno(errno);
  *bytes = size;
  return kErrorSuccess;
}

int SgIoDevice::GetScsiAddress(ScsiAddress* address) {
  if (fd_ < 0) return kErrorInvalidHandle;
  if (address == nullptr) return kErrorInvalidParameter;
  int idLun[2] = {};
  if (IoctlRetrying(fd_, SCSI_IOCTL_GET_IDLUN, idLun) == 0) {
    *address = ScsiAddressFromIdLun(static_cast<uint32_t>(idLun[0]));
    return kErrorSuccess;
  }
  // Saved because the sysfs lookup can overwrite errno; if that fails too, the caller gets the
  // error of the ioctl.
  int ioctlError = errno;
  std::optional<ScsiAddress> fromSysfs = ScsiAddressFromSysfsName(SysfsDevicePath());
  if (!fromSysfs) return Win32ErrorFromErrno(ioctlError);
  *address = *fromSysfs;
  return kErrorSuccess;
}

int SgIoDevice::GetDriveGeometry(DiskGeometry* /*geometry*/) {
  if (fd_ < 0) return kErrorInvalidHandle;
  return kErrorInvalidFunction;
}

int SgIoDevice::QueryStorageProperty(uint8_t* reply, uint32_t replySize) {
  if (fd_ < 0) return kErrorInvalidHandle;
  uint8_t inquiry[kInquiryAllocation] = {};
  PassThroughRequest request;
  request.cdb[0] = kOpInquiry;
  request.cdb[4] = kInquiryAllocation;
  request.cdbLength = 6;
  request.direction = DataDirection::In;
  request.data = inquiry;
  request.dataLength = sizeof(inquiry);
  request.timeoutSeconds = 10;
  int result = PassThrough(request);
  if (result != kErrorSuccess) return result;
  // PassThrough also succeeds when the drive answers with CHECK CONDITION and sense data, so the
  // SCSI status needs its own test.
  if (request.scsiStatus != kScsiStatusGood) return kErrorIoDevice;

  // Passing the transferred count rather than the buffer size keeps bytes the drive did not send
  // out of the identity.
  InquiryIdentity identity = ParseInquiryIdentity(inquiry, request.dataTransferred);
  uint32_t written = BuildStorageDescriptor(identity.vendor, identity.product, identity.revision,
                                            BusTypeFromSysfsPath(SysfsDevicePath()), reply, replySize);
  return written > 0 ? kErrorSuccess : kErrorInsufficientBuffer;
}

int SgIoDevice::Close() {
  if (fd_ < 0) return kErrorInvalidHandle;
  int fd = fd_;
  // Forgotten before the close, so that neither a second Close nor the destructor can close a
  // number the system may have handed to another file.
  fd_ = -1;
  // Linux has released the descriptor even when close reports EINTR, so that counts as closed.
  if (::close(fd) != 0 && errno != EINTR) return Win32ErrorFromErrno(errno);
  return kErrorSuccess;
}

int OpenSgIoDevice(int number, std::unique_ptr<IDeviceHandle>* out) {
  if (out == nullptr || number < 0) return kErrorInvalidParameter;
  // Cleared first, so a failed open leaves the caller with no handle.
  out->reset();
  std::string path = SgIoDevicePath(number);
  int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // Only a refusal of access leads to the second try, and the errno examined below is then the one
  // from the read-only open.
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd < 0) {
    // A device node without a drive behind it is as absent as a missing node.
    if (errno == ENOENT || errno == ENXIO || errno == ENODEV) return kErrorFileNotFound;
    return Win32ErrorFromErrno(errno);
  }
  *out = std::make_unique<SgIoDevice>(fd, number);
  return kErrorSuccess;
}

}  // namespace platform
