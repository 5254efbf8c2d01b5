// Whether bytes hold nothing but zeros: how an unreadable sector arrives from the volume.
#pragma once

#include <algorithm>
#include <span>

#include "Kernel/Base/Types.h"

inline bool IsAllZeros(std::span<const u8> bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](u8 b) { return b == 0; });
}
