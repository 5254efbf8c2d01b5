// A read-only image file read by position (pread with 64-bit offsets); nothing of it is
// kept in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform::emulated {

class ImageFile {
 public:
  ImageFile() = default;
  ~ImageFile();
  ImageFile(ImageFile&& other) noexcept;
  ImageFile& operator=(ImageFile&& other) noexcept;
  ImageFile(const ImageFile&) = delete;
  ImageFile& operator=(const ImageFile&) = delete;

  // Opens path for reading; 0 or a Win32 error. A folder is refused with 5.
  int Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Size in bytes when opened.
  uint64_t Size() const { return size_; }
  const std::string& Path() const { return path_; }

  // Reads exactly length bytes at offset; false on an error or a short file.
  bool ReadAt(uint64_t offset, void* buffer, size_t length) const;

 private:
  void Reset();

  int fd_ = -1;
  uint64_t size_ = 0;
  std::string path_;
};

// For tests and benches only: asked before every read of an image file with the file's
// path and the bytes wanted; true makes the read fail as a read error of the file does
// (a failing disk under the image). Unset in the program; an empty one unsets it.
using ImageReadFault = std::function<bool(const std::string& path, uint64_t offset, size_t length)>;
void SetImageReadFaultForTesting(ImageReadFault fault);

}  // namespace platform::emulated
