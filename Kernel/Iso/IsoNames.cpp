/*
 * Turns identifier bytes into UTF-8 names and labels. Joliet bytes go through a byte-swapped copy
 * into Utf16LeToUtf8; 8-bit bytes are copied unchanged up to the first zero. Callers that know the
 * hierarchy pass it as joliet, while IsoFullScanName must judge from the bytes alone.
 * Directory-record names finish in TidyIsoName; path-table names skip it, and labels are only
 * trimmed.
 */
#include "Kernel/Iso/IsoNames.h"

#include <vector>

#include "Kernel/Iso/IsoConstants.h"
#include "platform/TextConversion.h"

namespace {

// Bytes above 0x7F never match, so trimming cannot cut into a multi-byte character.
bool IsWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void TrimWhiteSpace(std::string* text) {
  size_t first = 0;
  while (first < text->size() && IsWhiteSpace((*text)[first])) ++first;
  // Stopping at first makes an all-blank text come out empty.
  size_t last = text->size();
  while (last > first && IsWhiteSpace((*text)[last - 1])) --last;
  *text = text->substr(first, last - first);
}

// 8-bit text up to the first zero byte.
std::string EightBitText(std::span<const u8> bytes) {
  std::string text;
  for (u8 b : bytes) {
    if (b == 0) break;
    text.push_back(static_cast<char>(b));
  }
  return text;
}

// Big-endian UCS-2 bytes to UTF-8 through a byte-swapped copy.
std::string BigEndianUcs2ToUtf8(std::span<const u8> bytes, size_t maxBytes, bool* replaced) {
  // Rounding the size down drops an odd last byte: 5 bytes give 2 units.
  std::vector<u8> swapped(bytes.begin(), bytes.begin() + (bytes.size() & ~size_t{1}));
  SwapUcs2Bytes(swapped.data(), swapped.size());
  return Utf16LeToUtf8(swapped, maxBytes, replaced);
}

// True when bytes are well-formed UTF-8 holding at least one multi-byte character.
bool IsMultiByteUtf8(std::span<const u8> bytes) {
  bool multiByte = false;
  size_t i = 0;
  while (i < bytes.size()) {
    const u8 lead = bytes[i];
    size_t extra = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 lie past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) extra = 1;
    else if (lead >= 0xE0 && lead <= 0xEF) extra = 2;
    else if (lead >= 0xF0 && lead <= 0xF4) extra = 3;
    else return false;
    if (i + extra >= bytes.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80) return false;
    }
    multiByte = true;
    i += extra + 1;
  }
  return multiByte;
}

}  // namespace

void SwapUcs2Bytes(u8* buffer, size_t byteCount) {
  if (!buffer) return;
  for (size_t i = 0; i + 1 < byteCount; i += 2) {
    const u8 first = buffer[i];
    buffer[i] = buffer[i + 1];
    buffer[i + 1] = first;
  }
}

std::string Utf16LeToUtf8(std::span<const u8> units, size_t maxBytes, bool* replaced) {
  std::string out;
  const size_t count = units.size() / 2;
  auto unitAt = [&](size_t i) { return static_cast<u32>(units[2 * i] | (units[2 * i + 1] << 8)); };
  for (size_t i = 0; i < count; ++i) {
    u32 code = unitAt(i);
    if (code == 0) break;
    // A pair takes two units: D83D DE00 becomes U+1F600. A high surrogate without its low one is
    // replaced alone, and the unit after it is read on its own.
    if (platform::IsHighSurrogate(code) && i + 1 < count && platform::IsLowSurrogate(unitAt(i + 1))) {
      code = platform::CombineSurrogates(code, unitAt(i + 1));
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = '_';
      // Only ever set, never cleared, so the caller must start it at false.
      if (replaced) *replaced = true;
    }
    // Tested before appending, so the limit never splits a character.
    if (out.size() + platform::Utf8Length(code) > maxBytes) break;
    platform::AppendUtf8(code, &out);
  }
  return out;
}

std::string IsoLabelFromVolumeId(std::span<const u8> volumeId, bool joliet) {
  std::string label = joliet ? BigEndianUcs2ToUtf8(volumeId, iso::kMaxLabelBytes, nullptr) : EightBitText(volumeId);
  TrimWhiteSpace(&label);
  return label;
}

std::string IsoPathTableName(std::span<const u8> identifier, bool joliet) {
  return joliet ? BigEndianUcs2ToUtf8(identifier, iso::kMaxNameBytes, nullptr) : EightBitText(identifier);
}

std::string IsoDirectoryRecordName(std::span<const u8> identifier, bool joliet) {
  std::string name = IsoPathTableName(identifier, joliet);
  TidyIsoName(&name);
  return name;
}

bool IsoLooksLikeUcs2(std::span<const u8> identifier) {
  if (identifier.empty() || (identifier.size() & 1) != 0) return false;
  // A zero high byte: Latin text in UCS-2. 8-bit identifiers hold no zero bytes.
  for (size_t i = 0; i < identifier.size(); i += 2) {
    if (identifier[i] == 0) return true;
  }
  // By example, 04 1F (a Cyrillic letter) is neither printable ASCII nor UTF-8 and counts as
  // UCS-2, while C3 A9 is well-formed UTF-8 and stays 8-bit.
  bool printable = true;
  for (u8 b : identifier) {
    if (b < 0x20 || b > 0x7E) printable = false;
  }
  // Plain ASCII, or well-formed UTF-8, reads naturally as 8-bit text.
  if (printable || IsMultiByteUtf8(identifier)) return false;
  return true;
}

std::string IsoFullScanName(std::span<const u8> identifier) {
  std::string name;
  if ((identifier.size() & 1) == 0 && (IsoLooksLikeUcs2(identifier) || (!identifier.empty() && identifier[0] == 0))) {
    bool replaced = false;
    name = BigEndianUcs2ToUtf8(identifier, iso::kMaxNameBytes, &replaced);
    // D8 41 passes the guess but is a lone surrogate, so the guess was wrong and the bytes are
    // kept.
    if (replaced) name = EightBitText(identifier);
  } else {
    name = EightBitText(identifier);
  }
  TidyIsoName(&name);
  return name;
}

void TidyIsoName(std::string* name) {
  if (!name) return;
  if (!name->empty() && (*name)[0] == '\x01') {
    name->clear();
    return;
  }
  TrimWhiteSpace(name);
  // The ".;" cut must come first: cutting FILE.;1 at ";" alone would leave "FILE.".
  size_t cut = name->find(".;");
  if (cut != std::string::npos && cut > 0) name->resize(cut);
  cut = name->find(';');
  if (cut != std::string::npos && cut > 0) name->resize(cut);
}
