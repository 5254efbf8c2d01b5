/*
 * Cuts the vendor, product and revision texts out of an INQUIRY reply, reading no further than the
 * given length.
 */
#include "platform/Device/InquiryData.h"

#include <algorithm>

namespace platform {

namespace {

std::string Field(const uint8_t* data, size_t length, size_t offset, size_t width) {
  if (offset >= length) return {};
  // With a 20-byte reply the product field at 16 keeps bytes 16-19, and the revision at 32 has
  // already returned empty.
  size_t end = std::min(offset + width, length);
  std::string text(reinterpret_cast<const char*>(data + offset), end - offset);
  // Without a NUL, find gives npos and the whole text stays.
  text = text.substr(0, text.find('\0'));
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t first = 0;
  while (first < text.size() && blank(text[first])) ++first;
  size_t last = text.size();
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

InquiryIdentity ParseInquiryIdentity(const uint8_t* data, size_t length) {
  if (data == nullptr) return {};
  return InquiryIdentity{Field(data, length, 8, 8), Field(data, length, 16, 16),
                         Field(data, length, 32, 4)};
}

}  // namespace platform
