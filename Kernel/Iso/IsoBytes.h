// Explicit-endian reads of the numbers in ISO9660 structures. Callers check the bounds
// of the span first; these only assemble bytes.
#pragma once

#include "Kernel/Base/ByteOrder.h"

namespace iso {

using ::ReadBe16;
using ::ReadBe32;
using ::ReadLe16;
using ::ReadLe32;

// A both-endian field: the little-endian copy, then the big-endian one. The
// little-endian copy is the value; a big-endian copy that differs marks damage (or a
// careless writer) and is reported through mismatch, never fatal.
inline u32 ReadBoth32(const u8* p, bool* mismatch) {
  u32 value = ReadLe32(p);
  if (ReadBe32(p + 4) != value && mismatch) *mismatch = true;
  return value;
}

}  // namespace iso
