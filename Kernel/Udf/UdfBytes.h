// Little-endian fields of the UDF structures, read from bytes the caller has bounded.
#pragma once

#include "Kernel/Base/ByteOrder.h"

namespace udf {

using ::ReadLe16;
using ::ReadLe32;
using ::ReadLe64;

// ceil(bytes / 2048), for any 64-bit length.
inline u64 BlocksFor(u64 bytes) { return bytes / 2048 + (bytes % 2048 != 0); }

}  // namespace udf
