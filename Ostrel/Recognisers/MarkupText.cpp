/*
 * Treats text as a run of one- or two-byte units and searches it by index. A MarkupText comes from
 * a sector through OfSector or from a longer window through MarkupWindow::Load, and At then yields
 * single units. FindText and FindBytes use NextChar, a memchr scan, to leap between candidates
 * before comparing in full. The two sector functions work on byte offsets instead of character
 * indexes. A search without a match gives -1, except NextChar, which gives UINT32_MAX.
 */
#include "Recognisers/MarkupText.h"

#include <algorithm>
#include <cstring>

#include "Reader/KRawFileReader.h"

namespace {

bool IsBlank(uint16_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

uint16_t Fold(uint16_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint16_t>(c - 'a' + 'A') : c; }

// A letter compared without regard to case cannot be searched for as one byte value.
bool HasCase(uint8_t c, bool ignoreCase) { return ignoreCase && Fold(c) >= 'A' && Fold(c) <= 'Z'; }

bool SameChar(uint16_t unit, char ascii, bool ignoreCase) {
  // Where char is signed, going through uint8_t keeps a value above 0x7F from turning negative and
  // never equalling a unit.
  const auto wanted = static_cast<uint8_t>(ascii);
  return ignoreCase ? Fold(unit) == Fold(wanted) : unit == wanted;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // 0xE9 becomes C3 A9: the lead byte carries 0xE9 >> 6 = 3, the next one the low six bits,
    // 0x29.
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

MarkupText MarkupText::OfSector(const SectorView& sector) {
  const bool utf16 = sector.Holds(0, 2) && sector.Byte(0) == 0xFF && sector.Byte(1) == 0xFE;
  return utf16 ? MarkupText(sector.data() + 2, sector.size() - 2, true) : MarkupText(sector.data(), sector.size(), false);
}

int64_t MarkupText::FirstNonBlankIs(uint16_t c, uint32_t within) const {
  for (uint32_t i = 0; i < within && i < m_nLength; ++i) {
    const uint16_t here = At(i);
    if (IsBlank(here)) continue;
    return here == c ? int64_t(i) : -1;
  }
  return -1;
}

bool MarkupText::MatchesAt(uint32_t i, std::string_view ascii, bool ignoreCase) const {
  // Testing i first keeps m_nLength - i from wrapping below zero.
  if (i > m_nLength || ascii.size() > m_nLength - i) return false;
  for (size_t n = 0; n < ascii.size(); ++n) {
    if (!SameChar(At(i + static_cast<uint32_t>(n)), ascii[n], ignoreCase)) return false;
  }
  return true;
}

int64_t MarkupText::FindBefore(uint32_t from, uint32_t end, uint16_t wanted, uint16_t stop) const {
  for (uint32_t i = from; i < end && i < m_nLength; ++i) {
    const uint16_t here = At(i);
    // wanted is tested first, so it wins when both arguments are the same character.
    if (here == wanted) return i;
    if (here == stop) return -1;
  }
  return -1;
}

int64_t MarkupText::FindText(uint32_t from, uint32_t startEnd, std::string_view ascii, bool ignoreCase) const {
  if (ascii.empty()) return -1;
  const auto first = static_cast<uint8_t>(ascii[0]);
  const bool jump = !HasCase(first, ignoreCase);
  const uint32_t end = std::min(startEnd, m_nLength);
  for (uint32_t i = from; i < end; ++i) {
    if (jump) {
      // i lands on the next copy of the first character; if the full comparison fails there, ++i
      // resumes just past it.
      i = NextChar(i, end, first);
      if (i == UINT32_MAX) return -1;
    }
    if (SameChar(At(i), ascii[0], ignoreCase) && MatchesAt(i, ascii, ignoreCase)) return i;
  }
  return -1;
}

int64_t MarkupText::FindBytes(uint32_t from, uint32_t startEnd, const uint8_t* bytes, uint32_t count) const {
  const uint32_t chars = count / UnitBytes();
  if (chars == 0) return -1;
  const uint16_t first = m_bUtf16 ? static_cast<uint16_t>(bytes[0] | bytes[1] << 8) : bytes[0];
  const uint32_t end = std::min(startEnd, m_nLength);
  for (uint32_t i = from; i < end; ++i) {
    i = NextChar(i, end, first);
    // Candidates only move forward, so once the bytes no longer fit behind one, no later one can
    // fit either. This must precede memcmp, which knows nothing of the text's end.
    if (i == UINT32_MAX || chars > m_nLength - i) return -1;
    if (std::memcmp(BytesAt(i), bytes, count) == 0) return i;
  }
  return -1;
}

uint32_t MarkupText::NextChar(uint32_t from, uint32_t end, uint16_t value) const {
  if (!m_bUtf16) {
    // from >= end would make end - from wrap. memchr compares only the low byte of value, so
    // without the second test 0x13C would hit 0x3C.
    if (from >= end || value > 0xFF) return UINT32_MAX;
    const void* hit = std::memchr(m_pBytes + from, value, end - from);
    return hit ? static_cast<uint32_t>(static_cast<const uint8_t*>(hit) - m_pBytes) : UINT32_MAX;
  }
  // Jump to copies of the low byte; only those at a unit's start with the right high
  // byte count.
  const auto low = static_cast<uint8_t>(value);
  const uint64_t last = uint64_t(end) * 2;
  for (uint64_t at = uint64_t(from) * 2; at < last;) {
    const void* hit = std::memchr(m_pBytes + at, low, last - at);
    if (!hit) return UINT32_MAX;
    at = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - m_pBytes);
    // 0x003C is stored as 3C 00. In the unit 0x3C41, stored as 41 3C, the hit has an odd offset
    // and is passed over. last is even, so an even hit still has its high byte in range.
    if (at % 2 == 0 && m_pBytes[at + 1] == value >> 8) return static_cast<uint32_t>(at / 2);
    ++at;
  }
  return UINT32_MAX;
}

std::string MarkupText::ToUtf8(uint32_t from, uint32_t count) const {
  std::string out;
  for (uint32_t i = from; i < from + count && i < m_nLength; ++i) {
    const uint16_t unit = At(i);
    if (!m_bUtf16) {
      out += static_cast<char>(unit);
    } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < from + count && At(i + 1) >= 0xDC00 && At(i + 1) < 0xE000) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      AppendUtf8(out, 0x10000 + ((uint32_t(unit) - 0xD800) << 10) + (At(i + 1) - 0xDC00u));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      out += '_';
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

MarkupText MarkupWindow::Load(const RawScanBlock* block, uint64_t sector, bool utf16) {
  const uint32_t skip = utf16 ? 2 : 0;
  const uint32_t bytes = utf16 ? 2 * kChars : kChars;
  // A window that lies in the block is read where it is: the reader would copy the
  // same bytes from it.
  if (block && block->data && block->sectorCount > 0 && sector >= block->firstSector &&
      sector - block->firstSector < uint64_t(block->sectorCount)) {
    const uint64_t from = (sector - block->firstSector) * block->sectorSize + skip;
    // The whole window must fit. Four sectors of 2048 bytes hold 8192, so a UTF-16 window from the
    // first one ends at 8194 and goes through the reader.
    if (from + bytes <= uint64_t(block->sectorCount) * block->sectorSize)
      return MarkupText(block->data + from, bytes, utf16);
  }
  // The buffer is reused, so without clearing, bytes that Read leaves unwritten would show the
  // previous document. This path writes to the buffer, so IsUsable must hold.
  std::memset(m_pBytes.get(), 0, bytes);
  KRawFileReader reader(block, sector);
  reader.Seek(skip);
  reader.Read(m_pBytes.get(), bytes);
  return MarkupText(m_pBytes.get(), bytes, utf16);
}

int64_t FindTagInSector(const SectorView& sector, std::string_view ascii, bool utf16, bool ignoreCase) {
  const uint8_t* data = sector.data();
  const uint64_t tagBytes = ascii.size() * (utf16 ? 2 : 1);
  if (!data || ascii.empty() || sector.size() <= tagBytes) return -1;
  // A 5-byte tag in 2048 bytes gives 2043, so the last offset tried is 2042.
  const uint64_t last = sector.size() - tagBytes;  // x < last
  const auto first = static_cast<uint8_t>(ascii[0]);
  // A first character without case ("<" of a tag) lets the scan jump to its copies.
  const bool jump = !HasCase(first, ignoreCase);
  for (uint64_t x = 0; x < last;) {
    if (jump) {
      const void* hit = std::memchr(data + x, first, last - x);
      if (!hit) return -1;
      x = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - data);
    }
    // x advances by bytes even for UTF-16, so a tag at an odd offset is found too.
    const MarkupText text(data + x, static_cast<uint32_t>(tagBytes), utf16);
    if (text.MatchesAt(0, ascii, ignoreCase)) return static_cast<int64_t>(x);
    ++x;
  }
  return -1;
}

int64_t FindBytesInSector(const SectorView& sector, const uint8_t* bytes, uint32_t count) {
  const uint8_t* data = sector.data();
  if (!data || count == 0 || sector.size() <= count) return -1;
  // The early return keeps this at 1 or more, and x < last leaves count bytes for memcmp.
  const uint64_t last = sector.size() - count;
  for (uint64_t x = 0; x < last;) {
    const void* hit = std::memchr(data + x, bytes[0], last - x);
    if (!hit) return -1;
    x = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - data);
    if (std::memcmp(data + x, bytes, count) == 0) return static_cast<int64_t>(x);
    ++x;
  }
  return -1;
}
