#include "Kernel/DeepScan/RawNodeNames.h"

#include <cstdio>
#include <cstring>

#include "Kernel/FileNode/FileNodeTable.h"

namespace {

// Two copies of the extension, the fixed text (17 characters) and a count of up to 10
// digits must stay within the longest name a scan-result file carries.
constexpr size_t kMaxExtensionInName = 240;
static_assert(2 * kMaxExtensionInName + 17 + 10 <= KFileNodeTable::kMaxStoredNameLength);

// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const char* text, size_t limit) {
  std::string out = text ? text : "";
  if (out.size() <= limit) return out;
  size_t length = limit;
  while (length > 0 && (static_cast<unsigned char>(out[length]) & 0xC0) == 0x80) --length;
  out.resize(length);
  return out;
}

}  // namespace

std::string FormatRawHitName(const char* extension, int count) {
  std::string safe = CutUtf8(extension, kMaxExtensionInName);
  for (char& c : safe) {
    if (c == '/' || c == '\\') c = '_';
  }
  char number[16];
  std::snprintf(number, sizeof(number), "%d", count);
  return "Recoverd_" + safe + "_file(" + number + ")." + safe;
}

std::string FormatRawFolderName(const char* description, int count) {
  char suffix[16];
  std::snprintf(suffix, sizeof(suffix), "(%d)", count);
  const size_t suffixLength = std::strlen(suffix);
  return CutUtf8(description, kRawFolderNameRoom - suffixLength) + suffix;
}
