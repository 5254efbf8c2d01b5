#include "Kernel/Base/Trace.h"

#include <cstdarg>
#include <cstdio>

#include "platform/DebugOutput.h"

void TracePrint(const char* format, ...) {
  // A program with windows has nobody reading its standard error: unless someone
  // listens, the line is neither formatted nor written.
  if (!platform::DebugOutputListening()) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}
