/*
 * Checks the environment on every call, then writes and flushes the text unchanged, adding no line
 * break.
 */
#include "platform/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

bool DebugOutputListening() { return std::getenv("ORVANE_DEBUG_OUTPUT") != nullptr; }

void OutputDebugText(const char* text) {
  if (!text || !DebugOutputListening()) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace platform
