#include "Trace/RawTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Trace/DebugOutput.h"

int RawTrace(const char* format, ...) {
  // Formatting costs more than the check, and nothing shows unless someone listens.
  if (!format || !ostrel::IsDebugOutputListening()) return 0;
  char buffer[kRawTraceBufferSize] = {};
  va_list args;
  va_start(args, format);
  // Two bytes stay free for the line end.
  std::vsnprintf(buffer, sizeof(buffer) - 2, format, args);
  va_end(args);
  size_t length = std::strlen(buffer);
  if (length == 0 || buffer[length - 1] != '\n') {
    buffer[length] = '\r';
    buffer[length + 1] = '\n';
  }
  ostrel::WriteDebugOutput(buffer);
  return 0;
}
