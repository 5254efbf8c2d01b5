// Debugger output: seen only when someone listens. Here that means the environment
// variable ORVANE_DEBUG_OUTPUT is set, and the text then goes to standard error.
#pragma once

namespace platform {

// True when someone listens: ORVANE_DEBUG_OUTPUT is set. Callers that format their
// text check it first, so nothing is formatted for nobody.
bool DebugOutputListening();

void OutputDebugText(const char* text);

}  // namespace platform
