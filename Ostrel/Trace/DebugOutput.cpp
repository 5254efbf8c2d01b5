/*
 * Writes text only if the variable exists at that call, whatever its value, and flushes at once.
 */
#include "Trace/DebugOutput.h"

#include <cstdio>
#include <cstdlib>

namespace ostrel {

bool IsDebugOutputListening() { return std::getenv("ORVANE_DEBUG_OUTPUT") != nullptr; }

void WriteDebugOutput(const char* text) {
  if (!text || !IsDebugOutputListening()) return;
  std::fputs(text, stderr);
  std::fflush(stderr);
}

}  // namespace ostrel
