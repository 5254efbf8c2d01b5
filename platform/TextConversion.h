// Text conversion from the active code page, which is UTF-8 on this platform.
#pragma once

#include <cstddef>

namespace platform {

// Converts text up to its terminating zero into UTF-16 code units, writing at most
// maxUnits of them (no terminator is added). Bytes that do not form a valid UTF-8
// character become '_'; a character whose two units would not both fit is left out
// and the conversion stops there. Returns the units written.
size_t Utf8ToUtf16(const char* text, char16_t* out, size_t maxUnits);

}  // namespace platform
