// Diagnostic lines of the plug-in, written to the debugger output.
#pragma once

#include <cstddef>

constexpr size_t kRawTraceBufferSize = 4096;

// printf-style. "\r\n" is appended unless the text ends with a line feed; a longer text
// is cut so that it and its "\r\n" fit the buffer. Returns 0.
int RawTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The line of a parser's error exit: "Goto <function>.<line>".
#define RAW_TRACE_GOTO(function) RawTrace("Goto %s.%d\r\n", function, __LINE__)
