// Reading the start of an HTML or XML document: its encoding (UTF-16 little-endian
// after the byte-order mark FF FE, else 8-bit), its characters by index from the start
// of the text, and the searches the header tests and end steps make. Nothing here reads
// outside the bytes it was given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "RawScanBlock.h"
#include "Recognisers/SectorView.h"

// The characters of a text held in memory: bytes (8-bit) or 16-bit little-endian units.
class MarkupText {
 public:
  // bytes starts at the first character (after any byte-order mark).
  MarkupText(const uint8_t* bytes, uint32_t byteCount, bool utf16)
      : m_pBytes(bytes), m_nLength(utf16 ? byteCount / 2 : byteCount), m_bUtf16(utf16) {}

  // The text of a sector: from byte 2 after a byte-order mark.
  static MarkupText OfSector(const SectorView& sector);

  bool IsUtf16() const { return m_bUtf16; }
  uint32_t Length() const { return m_nLength; }
  uint32_t UnitBytes() const { return m_bUtf16 ? 2 : 1; }
  // Character i; 0 beyond the text.
  uint16_t At(uint32_t i) const {
    if (i >= m_nLength) return 0;
    return m_bUtf16 ? static_cast<uint16_t>(m_pBytes[2 * i] | m_pBytes[2 * i + 1] << 8) : m_pBytes[i];
  }
  const uint8_t* BytesAt(uint32_t i) const { return m_pBytes + uint64_t(i) * UnitBytes(); }

  // Index of the first character among the first `within` that is not white space
  // (TAB, LF, CR, space), when it is c; -1 otherwise.
  int64_t FirstNonBlankIs(uint16_t c, uint32_t within) const;
  // The characters at i are the ASCII text; ignoreCase folds ASCII letters only.
  bool MatchesAt(uint32_t i, std::string_view ascii, bool ignoreCase) const;
  // Index of the first wanted character at from <= index < end, or -1 when none comes
  // or stop comes before it.
  int64_t FindBefore(uint32_t from, uint32_t end, uint16_t wanted, uint16_t stop) const;
  // Index of the first ASCII text starting at from <= index < startEnd.
  int64_t FindText(uint32_t from, uint32_t startEnd, std::string_view ascii, bool ignoreCase) const;
  // Index of the first copy of the exact bytes (whole characters) starting at
  // from <= index < startEnd.
  int64_t FindBytes(uint32_t from, uint32_t startEnd, const uint8_t* bytes, uint32_t count) const;
  // UTF-8 of characters [from, from + count), for diagnostic lines; "_" for a surrogate
  // without its pair.
  std::string ToUtf8(uint32_t from, uint32_t count) const;

 private:
  // Index of the first character c at from <= index < end (end within the text), else
  // UINT32_MAX.
  uint32_t NextChar(uint32_t from, uint32_t end, uint16_t c) const;

  const uint8_t* m_pBytes;
  uint32_t m_nLength;
  bool m_bUtf16;
};

// The opening window of a document read from its first sector on: 4096 characters,
// i.e. 4096 bytes from file offset 0 (8-bit) or 8192 bytes from offset 2 (UTF-16). The
// text it gives is valid until the next Load and while the block lives.
class MarkupWindow {
 public:
  static constexpr uint32_t kChars = 4096;

  MarkupWindow() : m_pBytes(new(std::nothrow) uint8_t[2 * kChars]) {}
  bool IsUsable() const { return m_pBytes != nullptr; }
  // Bytes the volume could not deliver read as zeros.
  MarkupText Load(const RawScanBlock* block, uint64_t sector, bool utf16);

 private:
  std::unique_ptr<uint8_t[]> m_pBytes;
};

// Offset x of the first copy of an ASCII tag in a sector with x + its byte length below
// the sector's size, as bytes (8-bit) or 16-bit little-endian units; -1 when none.
int64_t FindTagInSector(const SectorView& sector, std::string_view ascii, bool utf16, bool ignoreCase);
// The same for exact bytes.
int64_t FindBytesInSector(const SectorView& sector, const uint8_t* bytes, uint32_t count);
