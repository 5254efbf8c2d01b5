// Text building and writing that needs no heap and no locks, for use inside a signal
// handler: a fixed buffer, hexadecimal and decimal numbers, HTML escaping, write(2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace crashreport {

// Appends to a caller's buffer, always zero-terminated; what does not fit is dropped and
// remembered in Truncated().
class FixedText {
 public:
  FixedText(char* buffer, size_t capacity);

  FixedText& Append(std::string_view text);
  FixedText& Append(char c);
  // Lower-case hexadecimal, zero-padded to at least `digits` digits.
  FixedText& AppendHex(uint64_t value, int digits);
  FixedText& AppendDecimal(int64_t value);

  void Clear();
  const char* c_str() const { return buffer_; }
  size_t size() const { return length_; }
  std::string_view view() const { return {buffer_, length_}; }
  bool Truncated() const { return truncated_; }

 private:
  char* buffer_;
  size_t capacity_;
  size_t length_ = 0;
  bool truncated_ = false;
};

// The entity that stands for c in HTML text and attribute values, or nullptr when c
// stands for itself.
const char* HtmlEntity(char c);

// HTML-escaped copy, for texts prepared at start (this one uses the heap).
std::string EscapeHtml(std::string_view text);

// Writes every byte, going on after short writes and interrupted calls. False on error.
bool WriteAll(int fd, std::string_view data);

// Writes text HTML-escaped, through a small buffer on the stack.
bool WriteHtmlEscaped(int fd, std::string_view text);

// Length of a zero-terminated text of at most capacity bytes.
size_t BoundedLength(const char* text, size_t capacity);

// Copies text into a buffer of capacity bytes, cut to fit, always zero-terminated.
void CopyText(char* destination, size_t capacity, const char* text);

}  // namespace crashreport
