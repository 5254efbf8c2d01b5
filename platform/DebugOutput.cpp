#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void OutputDebugText(const char* text) {
  if (!text || !std::getenv("ORVANE_DEBUG_OUTPUT")) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace platform
