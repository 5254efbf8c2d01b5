// Debugger output: seen only when someone listens. Here that means the environment
// variable ORVANE_DEBUG_OUTPUT is set, and the text then goes to standard error.
#pragma once

namespace platform {

void OutputDebugText(const char* text);

}  // namespace platform
