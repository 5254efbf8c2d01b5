/*
 * Decodes disc names to UTF-8 under a fixed byte cap, shortens UTF-8 text at character boundaries,
 * and searches raw bytes for a pattern. The functions share no state, and each checks its lengths
 * before it reads.
 */
#include "Kernel/Udf/UdfText.h"

#include "platform/TextConversion.h"

namespace udf {

namespace {

// Appends c as UTF-8 unless the text would pass the cap; false when it did not fit.
bool AppendCapped(char32_t c, std::string* out) {
  // The whole character is measured first, so the cap never leaves half a UTF-8 sequence.
  if (out->size() + platform::Utf8Length(c) > kMaxDecodedNameBytes) return false;
  platform::AppendUtf8(c, out);
  return true;
}

u8 AsciiLower(u8 c) { return c >= 'A' && c <= 'Z' ? static_cast<u8>(c + 32) : c; }

}  // namespace

void DecodeDString(const u8* dstring, int characterBytes, std::string* out) {
  out->clear();
  if (!dstring || characterBytes <= 0) return;
  const u8* chars = dstring + 1;
  const size_t count = static_cast<size_t>(characterBytes);
  if (dstring[0] == 16) {
    // An odd last byte is ignored: 5 bytes give 2 units.
    const size_t units = count / 2;
    for (size_t i = 0; i < units; ++i) {
      char32_t c = static_cast<char32_t>(chars[2 * i] << 8 | chars[2 * i + 1]);
      if (c == 0) break;
      if (platform::IsHighSurrogate(c) && i + 1 < units) {
        const char32_t low = static_cast<char32_t>(chars[2 * i + 2] << 8 | chars[2 * i + 3]);
        if (platform::IsLowSurrogate(low)) {
          // The pair D83D DE00 becomes U+1F600, and the extra step keeps its low half from being
          // read again as an unpaired one.
          c = platform::CombineSurrogates(c, low);
          ++i;
        }
      }
      if (platform::IsHighSurrogate(c) || platform::IsLowSurrogate(c)) c = U'_';
      if (!AppendCapped(c, out)) break;
    }
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (chars[i] == 0) break;
    if (!AppendCapped(chars[i], out)) break;
  }
}

std::string CutUtf8(const std::string& text, size_t capacity) {
  if (text.size() <= capacity) return text;
  // Steps back while the first byte cut off is a continuation byte. For 61 C3 A9 and a capacity of
  // 2, A9 moves the cut to 1, leaving "a".
  size_t length = capacity;
  while (length > 0 && (static_cast<u8>(text[length]) & 0xC0) == 0x80) --length;
  return text.substr(0, length);
}

int FindBytePattern(const u8* buffer, size_t size, const char* pattern, size_t patternLength,
                    int caseless) {
  if (!buffer || !pattern || patternLength == 0 || patternLength > size) return 0;
  for (size_t offset = 0; offset + patternLength <= size; ++offset) {
    size_t i = 0;
    for (; i < patternLength; ++i) {
      u8 a = buffer[offset + i];
      u8 b = static_cast<u8>(pattern[i]);
      if (caseless) {
        a = AsciiLower(a);
        b = AsciiLower(b);
      }
      if (a != b) break;
    }
    if (i == patternLength) return 1;
  }
  return 0;
}

}  // namespace udf
