// The trace line of a parser's error exit, "Goto <function>.<line>", with the line
// number the exit is known by.
#pragma once

#include "Trace/RawTrace.h"

inline void TraceGoto(const char* function, int line) { RawTrace("Goto %s.%d\r\n", function, line); }
