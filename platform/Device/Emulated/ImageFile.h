// A read-only image file read by position (pread with 64-bit offsets); nothing of it is
// kept in memory.
#pragma once

#include <cstddef>
#include <cstdint>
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

}  // namespace platform::emulated
