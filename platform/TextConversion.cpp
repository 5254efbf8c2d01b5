#include "platform/TextConversion.h"

#include <cstdint>

namespace platform {

namespace {

// Decodes one character at p: the bytes it used and its code point, or 0 for a
// malformed sequence.
size_t DecodeUtf8(const unsigned char* p, char32_t* out) {
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    *out = lead;
    return 1;
  }
  size_t length;
  char32_t value;
  char32_t minimum;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  for (size_t i = 1; i < length; ++i) {
    // A zero byte fails this test too, so the walk never passes the terminator.
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (value < minimum || value > 0x10FFFF || surrogate) return 0;
  *out = value;
  return length;
}

}  // namespace

size_t Utf8ToUtf16(const char* text, char16_t* out, size_t maxUnits) {
  if (!text || !out) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  size_t units = 0;
  while (*p != 0 && units < maxUnits) {
    char32_t c = u'_';
    size_t used = DecodeUtf8(p, &c);
    if (used == 0) {
      c = u'_';
      used = 1;
    }
    if (c >= 0x10000) {
      if (units + 2 > maxUnits) break;
      c -= 0x10000;
      out[units++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[units++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out[units++] = static_cast<char16_t>(c);
    }
    p += used;
  }
  return units;
}

size_t Utf8Length(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

void AppendUtf8(char32_t code, std::string* out) {
  const size_t length = Utf8Length(code);
  if (length == 1) {
    out->push_back(static_cast<char>(code));
    return;
  }
  // The lead byte: as many high one bits as the sequence has bytes, then the top bits.
  static constexpr unsigned char kLeadMarks[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  char bytes[4];
  for (size_t i = length - 1; i > 0; --i) {
    bytes[i] = static_cast<char>(0x80 | (code & 0x3F));
    code >>= 6;
  }
  bytes[0] = static_cast<char>(kLeadMarks[length] | code);
  out->append(bytes, length);
}

}  // namespace platform
