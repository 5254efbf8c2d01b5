// The FAT reader takes numbers from disc data and puts them into its state record only
// through the engine's explicit-endian helpers.
#pragma once

#include "Kernel/Base/ByteOrder.h"

namespace fat {

using ::ReadLe16;
using ::ReadLe32;
using ::ReadLe64;
using ::WriteLe16;
using ::WriteLe32;
using ::WriteLe64;

}  // namespace fat
