// Slot behaviours every recogniser shares, also those that keep no scan state.
#pragma once

#include <cstdint>

#include "Base/RawFileTypeTable.h"

constexpr int32_t kRawResultSuccess = 0;
constexpr int32_t kRawResultFailed = 1627;

constexpr int64_t kCameraMinimumSize = 0xA00000;
constexpr int64_t kCameraMaximumSize = 0x2000000;
constexpr int64_t kCasioMinimumSize = 0xA00000;
constexpr int64_t kCasioMaximumSize = 0x1400000;

// Copies text into buffer as GetDescription and GetExtension do: at most size - 1
// bytes, the rest of those bytes zeroed, the buffer's last byte left alone.
void CopyTypeText(const char* text, char* buffer, int32_t size);

// GetSizeLimits by the type's rule. The default rule writes nothing and returns 0.
int32_t ApplySizeLimitsRule(RawLimitsRule rule, int32_t flags, void* out, int32_t size);
