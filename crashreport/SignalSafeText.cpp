/*
 * Builds text in caller-owned memory and sends it out with write(2). The numeric appenders produce
 * digits backwards in a small local array, then pass them one by one through Append(char), the
 * single place that checks room and keeps the terminator. HtmlEntity is the shared table behind
 * both the heap-based and the chunked escaping.
 */
#include "crashreport/SignalSafeText.h"

#include <unistd.h>

#include <cerrno>

namespace crashreport {

FixedText::FixedText(char* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {
  if (capacity_ > 0) buffer_[0] = '\0';
}

FixedText& FixedText::Append(std::string_view text) {
  for (char c : text) Append(c);
  return *this;
}

FixedText& FixedText::Append(char c) {
  // One byte is kept for the terminator, so a capacity of 4 holds three characters, and a capacity
  // of 0 takes none. A later shorter append can still fit after a longer one was cut.
  if (length_ + 1 >= capacity_) {
    truncated_ = true;
    return *this;
  }
  buffer_[length_++] = c;
  buffer_[length_] = '\0';
  return *this;
}

FixedText& FixedText::AppendHex(uint64_t value, int digits) {
  // 64 bits make at most 16 hex digits. Value 0x2F with digits 4 stores 'f', '2', pads with two
  // zeros and yields "002f"; a zero value still gives one digit.
  char reversed[16];
  int count = 0;
  do {
    reversed[count++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int pad = count; pad < digits; ++pad) Append('0');
  while (count > 0) Append(reversed[--count]);
  return *this;
}

FixedText& FixedText::AppendDecimal(int64_t value) {
  // Work on the magnitude as unsigned, so the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (value < 0) Append('-');
  // Enough for any 64-bit magnitude, which has at most 20 decimal digits.
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) Append(reversed[--count]);
  return *this;
}

void FixedText::Clear() {
  length_ = 0;
  truncated_ = false;
  if (capacity_ > 0) buffer_[0] = '\0';
}

const char* HtmlEntity(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    default: return nullptr;
  }
}

std::string EscapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (const char* entity = HtmlEntity(c)) {
      escaped += entity;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

bool WriteAll(int fd, std::string_view data) {
  if (fd < 0) return false;
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      // A signal interrupted the call before any byte went out, so the same data is tried again.
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool WriteHtmlEscaped(int fd, std::string_view text) {
  char chunk[512];
  size_t used = 0;
  for (char c : text) {
    const char* entity = HtmlEntity(c);
    const std::string_view piece = entity ? std::string_view(entity) : std::string_view(&c, 1);
    // Flush before a piece that would not fit, so an entity is never split or written past the
    // chunk; the longest is six bytes.
    if (used + piece.size() > sizeof(chunk)) {
      if (!WriteAll(fd, {chunk, used})) return false;
      used = 0;
    }
    for (char p : piece) chunk[used++] = p;
  }
  return WriteAll(fd, {chunk, used});
}

// Checks the bound before reading, so text without a terminator gives capacity.
size_t BoundedLength(const char* text, size_t capacity) {
  size_t length = 0;
  while (length < capacity && text[length] != '\0') ++length;
  return length;
}

// Null text becomes an empty string. With capacity 4, "abcde" is stored as "abc" plus the
// terminator.
void CopyText(char* destination, size_t capacity, const char* text) {
  if (capacity == 0) return;
  size_t length = 0;
  if (text) {
    while (length + 1 < capacity && text[length] != '\0') {
      destination[length] = text[length];
      ++length;
    }
  }
  destination[length] = '\0';
}

}  // namespace crashreport
