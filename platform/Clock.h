// A monotonic millisecond tick count (wraps like a 32-bit counter).
#pragma once

#include <cstdint>

namespace platform {

uint32_t GetTickCount();

}  // namespace platform
