// Explicit-endian reads of the numbers in ISO9660 structures. Callers check the bounds
// of the span first; these only assemble bytes.
#pragma once

#include "Kernel/Base/Types.h"

namespace iso {

inline u16 ReadLe16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u16 ReadBe16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }

inline u32 ReadLe32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

inline u32 ReadBe32(const u8* p) {
  return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) |
         (static_cast<u32>(p[2]) << 8) | static_cast<u32>(p[3]);
}

// A both-endian field: the little-endian copy, then the big-endian one. The
// little-endian copy is the value; a big-endian copy that differs marks damage (or a
// careless writer) and is reported through mismatch, never fatal.
inline u32 ReadBoth32(const u8* p, bool* mismatch) {
  u32 value = ReadLe32(p);
  if (ReadBe32(p + 4) != value && mismatch) *mismatch = true;
  return value;
}

}  // namespace iso
