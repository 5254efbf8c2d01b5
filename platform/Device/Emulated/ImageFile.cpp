/*
 * Wraps one file descriptor that belongs to a single object: moving hands it over, and opening
 * anew, assigning or destroying closes it. Open records the size once, and reads then go by
 * absolute offset, so they share no file position.
 */
#include "platform/Device/Emulated/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "platform/Win32Error.h"

namespace platform::emulated {

static_assert(sizeof(off_t) == 8, "image files of several GB need 64-bit offsets");

namespace {

// The hook lasts for the whole process and applies to every open image; an empty function tests
// false, so ReadAt skips it.
ImageReadFault& ReadFault() {
  static ImageReadFault fault;
  return fault;
}

}  // namespace

void SetImageReadFaultForTesting(ImageReadFault fault) { ReadFault() = std::move(fault); }

ImageFile::~ImageFile() { Reset(); }

ImageFile::ImageFile(ImageFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      path_(std::move(other.path_)) {}

ImageFile& ImageFile::operator=(ImageFile&& other) noexcept {
  if (this != &other) {
    Reset();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
    path_ = std::move(other.path_);
  }
  return *this;
}

void ImageFile::Reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  path_.clear();
}

int ImageFile::Open(const std::string& path) {
  Reset();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Win32ErrorFromErrno(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first because close may overwrite errno.
    int error = errno;
    ::close(fd);
    return Win32ErrorFromErrno(error);
  }
  if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode)) {
    ::close(fd);
    return kErrorAccessDenied;
  }
  uint64_t size = static_cast<uint64_t>(info.st_size);
  // fstat gives no usable size for a block device, so the offset of its end is taken instead.
  if (S_ISBLK(info.st_mode)) {
    off_t end = ::lseek(fd, 0, SEEK_END);
    size = end > 0 ? static_cast<uint64_t>(end) : 0;
  }
  fd_ = fd;
  size_ = size;
  path_ = path;
  return kErrorSuccess;
}

bool ImageFile::ReadAt(uint64_t offset, void* buffer, size_t length) const {
  if (fd_ < 0) return false;
  constexpr uint64_t kMaxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  // Subtracting instead of adding keeps offset + length from overflowing inside the check.
  if (offset > kMaxOffset || length > kMaxOffset - offset) return false;
  if (ReadFault() && ReadFault()(path_, offset, length)) {
    errno = EIO;
    return false;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < length) {
    // pread may return fewer bytes than asked, so 2048 can arrive as 1500 and then 548; zero means
    // the file ended early.
    ssize_t got = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) return false;
    done += static_cast<size_t>(got);
  }
  return true;
}

}  // namespace platform::emulated
