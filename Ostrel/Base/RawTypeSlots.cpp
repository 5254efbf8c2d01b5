/*
 * Fills a caller's buffer with a type's text or size limits, checking the arguments before it
 * writes.
 */
#include "Base/RawTypeSlots.h"

#include <cstring>

#include "IRawFileType.h"

void CopyTypeText(const char* text, char* buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  if (!text) text = "";
  std::strncpy(buffer, text, static_cast<size_t>(size) - 1);
}

int32_t ApplySizeLimitsRule(RawLimitsRule rule, int32_t flags, void* out, int32_t size) {
  RawSizeLimits limits;
  switch (rule) {
    case RawLimitsRule::Camera:
      limits = {kCameraMinimumSize, kCameraMaximumSize};
      break;
    case RawLimitsRule::Casio:
      limits = {kCasioMinimumSize, kCasioMaximumSize};
      break;
    case RawLimitsRule::Default:
    default:
      // Returns ahead of the argument check, so a type without limits succeeds whatever flags, out
      // and size hold.
      return kRawResultSuccess;
  }
  // The size must match exactly; a larger buffer is refused too.
  if (flags != 0 || size != static_cast<int32_t>(sizeof(RawSizeLimits)) || !out) return kRawResultFailed;
  std::memcpy(out, &limits, sizeof(limits));
  return kRawResultSuccess;
}
