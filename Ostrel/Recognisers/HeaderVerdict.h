// What a streaming recogniser's header test says about one sector.
#pragma once

#include <cstdint>

struct HeaderVerdict {
  enum class Kind : uint8_t {
    NotHeader,  // no file of this type starts here
    Unsized,    // a file starts here; its end marker decides its size
    Sized,      // a file starts here and its header gives the size
    OpenSize,   // a file starts here; the host decides its size
  };

  Kind kind = Kind::NotHeader;
  // Bytes, for Sized only: worked out in 64 bits from the header's fields, and -1 when a
  // field it depends on is negative, so that it lies below every threshold.
  int64_t size = 0;

  static HeaderVerdict NotHeader() { return {}; }
  static HeaderVerdict Unsized() { return {Kind::Unsized, 0}; }
  static HeaderVerdict Sized(int64_t size) { return {Kind::Sized, size < 0 ? -1 : size}; }
  static HeaderVerdict OpenSize() { return {Kind::OpenSize, 0}; }

  bool IsHeader() const { return kind != Kind::NotHeader; }
};

// A size worked out from a signed 32-bit header field as field * scale + add, in 64 bits
// so that no field overflows it; -1 when the field is negative.
inline int64_t SizeFromField(int32_t field, int64_t scale = 1, int64_t add = 0) {
  return field < 0 ? -1 : int64_t(field) * scale + add;
}
