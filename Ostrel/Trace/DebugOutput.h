// The plug-in's debugger output. Nobody listens unless ORVANE_DEBUG_OUTPUT is set; the
// text then goes to standard error. The plug-in has its own copy, as it links nothing
// of the program.
#pragma once

namespace ostrel {

bool IsDebugOutputListening();
void WriteDebugOutput(const char* text);

}  // namespace ostrel
