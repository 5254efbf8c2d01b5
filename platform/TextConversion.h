// Text conversion from the active code page, which is UTF-8 on this platform, and the
// one UTF-8 encoder every reader and viewer writes its names and texts with.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Converts text up to its terminating zero into UTF-16 code units, writing at most
// maxUnits of them (no terminator is added). Bytes that do not form a valid UTF-8
// character become '_'; a character whose two units would not both fit is left out
// and the conversion stops there. Returns the units written.
size_t Utf8ToUtf16(const char* text, char16_t* out, size_t maxUnits);

// UTF-16 surrogates: the first and second unit of a pair, and the code point a pair
// stands for.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The bytes AppendUtf8 writes for code: 1 below 0x80, 2 below 0x800, 3 below 0x10000,
// else 4.
size_t Utf8Length(char32_t code);

// Appends code (at most 0x10FFFF) as UTF-8. A surrogate is written as it is: each
// caller decides first what an unpaired one becomes.
void AppendUtf8(char32_t code, std::string* out);

}  // namespace platform
