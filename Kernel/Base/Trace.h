// Diagnostic trace lines of the engine, written to standard error only when
// ORVANE_DEBUG_OUTPUT is set (platform/DebugOutput.h); otherwise they cost a look at
// the environment and nothing else.
#pragma once

#include <cinttypes>

// printf-style; the text carries its own line end. 64-bit values use PRId64/PRIu64
// and pointers %p, so the formats hold on every build.
void TracePrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
