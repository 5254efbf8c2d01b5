// Identifiers of ISO9660 and Joliet turned into the names the reader gives its entries.
// Names are UTF-8; Joliet's big-endian UCS-2 is converted, and a character that
// cannot be converted (an unpaired surrogate) becomes "_".
#pragma once

#include <span>
#include <string>

#include "Kernel/Base/Types.h"

// Swaps the two bytes of each whole 16-bit unit in place; an odd last byte stays.
void SwapUcs2Bytes(u8* buffer, size_t byteCount);

// Converts little-endian UTF-16 units to UTF-8, stopping at a zero unit or when the
// next character would not fit in maxBytes. Unpaired surrogates become "_"; replaced
// (when given) is set when that happened.
std::string Utf16LeToUtf8(std::span<const u8> units, size_t maxBytes, bool* replaced);

// The volume label of a descriptor: 8-bit for ISO9660, UCS-2 for Joliet; trailing then
// leading white space removed.
std::string IsoLabelFromVolumeId(std::span<const u8> volumeId, bool joliet);

// A path-table identifier as a name (only the conversion, then cut at the first zero).
std::string IsoPathTableName(std::span<const u8> identifier, bool joliet);

// A directory-record identifier as the Quick Scan names it: converted, then tidied.
std::string IsoDirectoryRecordName(std::span<const u8> identifier, bool joliet);

// A directory-record identifier as the Full Scan names it, not knowing which hierarchy
// it came from: an odd length is 8-bit text; an even one that looks like UCS-2 (or
// starts with a zero byte) is converted unless the conversion would need a "_", when
// its own bytes are kept; then tidied.
std::string IsoFullScanName(std::span<const u8> identifier);

// Whether an even-length identifier, read as big-endian UCS-2, is more likely Joliet
// text than 8-bit ISO9660 text.
bool IsoLooksLikeUcs2(std::span<const u8> identifier);

// The tidying shared by both scans: a first byte of 1 (the parent entry) gives an
// empty name; white space is trimmed; the name is cut at ".;" and then at ";" when
// either occurs after its first character (README.TXT;1 -> README.TXT, FILE.;1 -> FILE).
void TidyIsoName(std::string* name);
