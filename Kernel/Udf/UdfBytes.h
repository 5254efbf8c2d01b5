// Little-endian fields of the UDF structures, read from bytes the caller has bounded.
#pragma once

#include "Kernel/Base/Types.h"

namespace udf {

inline u16 LoadU16(const u8* p) { return static_cast<u16>(p[0] | p[1] << 8); }

inline u32 LoadU32(const u8* p) {
  return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24;
}

inline u64 LoadU64(const u8* p) { return u64(LoadU32(p)) | u64(LoadU32(p + 4)) << 32; }

// ceil(bytes / 2048), for any 64-bit length.
inline u64 BlocksFor(u64 bytes) { return bytes / 2048 + (bytes % 2048 != 0); }

}  // namespace udf
