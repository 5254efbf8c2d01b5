// One sector under test, read only within its bounds. Every header test asks Holds() for
// the bytes it is about to compare, so a field that does not fit in the sector fails the
// test instead of being read past the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class SectorView {
 public:
  SectorView(const uint8_t* data, uint32_t size) : data_(data), size_(data ? size : 0) {}

  const uint8_t* data() const { return data_; }
  uint32_t size() const { return size_; }

  // True when count bytes starting at offset lie inside the sector.
  bool Holds(uint64_t offset, uint64_t count) const {
    return data_ != nullptr && offset <= size_ && count <= size_ - offset;
  }

  // The bytes at offset equal text (compared byte for byte, NUL bytes included).
  bool Matches(uint64_t offset, std::string_view text) const {
    return Holds(offset, text.size()) && std::memcmp(data_ + offset, text.data(), text.size()) == 0;
  }

  // A literal is compared with all of its bytes, embedded zero bytes included.
  template <size_t N>
  bool Matches(uint64_t offset, const char (&text)[N]) const {
    return Matches(offset, std::string_view(text, N - 1));
  }

  // The readers below give 0 for a field that does not fit; callers check Holds first
  // wherever 0 would be taken for a real value.
  uint8_t Byte(uint64_t offset) const { return Holds(offset, 1) ? data_[offset] : 0; }

  uint32_t U32LE(uint64_t offset) const {
    if (!Holds(offset, 4)) return 0;
    const uint8_t* p = data_ + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  int32_t I32LE(uint64_t offset) const { return static_cast<int32_t>(U32LE(offset)); }

  uint64_t U64LE(uint64_t offset) const {
    if (!Holds(offset, 8)) return 0;
    return uint64_t(U32LE(offset)) | uint64_t(U32LE(offset + 4)) << 32;
  }

  uint16_t U16BE(uint64_t offset) const {
    if (!Holds(offset, 2)) return 0;
    return static_cast<uint16_t>(data_[offset] << 8 | data_[offset + 1]);
  }
  uint32_t U32BE(uint64_t offset) const {
    if (!Holds(offset, 4)) return 0;
    const uint8_t* p = data_ + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
  }

 private:
  const uint8_t* data_;
  uint32_t size_;
};
