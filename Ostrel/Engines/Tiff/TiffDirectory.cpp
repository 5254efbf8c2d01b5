/*
 * Reads one TIFF directory and draws from it the strip position, the strip length and the point
 * where the directory's own data ends. ParseTiffDirectory walks the 12-byte entries in order,
 * passing each to TiffEntryValue for its number and to TiffEntryValuesEnd for the reach of values
 * stored elsewhere. It keeps no state between calls; what it found goes to the caller's
 * TiffStripValues.
 */
#include "Engines/Tiff/TiffDirectory.h"

#include <algorithm>

#include "Engines/Common/EngineTrace.h"
#include "Trace/RawTrace.h"

namespace {

enum TiffType : uint16_t {
  kByte = 1,
  kAscii = 2,
  kShort = 3,
  kLong = 4,
  kSByte = 6,
  kSShort = 8,
  kSLong = 9,
  kFloat = 11,
  kLastType = 12,
};

// Bytes of one value of each type: BYTE, ASCII, SHORT, LONG, RATIONAL, SBYTE,
// UNDEFINED, SSHORT, SLONG, SRATIONAL, FLOAT, DOUBLE.
constexpr uint8_t kTypeBytes[kLastType + 1] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

constexpr uint64_t kEntryFieldBytes = 4;

}  // namespace

uint64_t TiffEntryValuesEnd(const uint8_t* entry, bool bigEndian) {
  const uint16_t type = LoadU16(entry + 2, bigEndian);
  // Must come before the table lookup, which has entries for types 0 to 12 only.
  if (type > kLastType) return 0;
  const uint64_t bytes = uint64_t{LoadU32(entry + 4, bigEndian)} * kTypeBytes[type];
  if (bytes <= kEntryFieldBytes) return 0;
  // One RATIONAL at offset 200 takes 8 bytes and ends at 208. The sum is 64-bit, since a large
  // count can pass 32 bits.
  return LoadU32(entry + 8, bigEndian) + bytes;
}

uint32_t TiffEntryValue(const uint8_t* entry, bool bigEndian) {
  const uint16_t type = LoadU16(entry + 2, bigEndian);
  const uint32_t count = LoadU32(entry + 4, bigEndian);
  const uint8_t* field = entry + 8;
  switch (type) {
    case kLong:
    case kSLong:
    case kFloat:
      // With more than one value the field holds an offset instead of a value, so an image of
      // several strips gives 0 here.
      return count == 1 ? LoadU32(field, bigEndian) : 0;
    case kShort:
    case kSShort:
      if (count == 1) return LoadU16(field, bigEndian);
      // SHORTs 0x1234 and 0x5678 give 0x56781234 in either byte order.
      if (count == 2) return uint32_t{LoadU16(field + 2, bigEndian)} << 16 | LoadU16(field, bigEndian);
      return 0;
    case kByte:
    case kAscii:
    case kSByte: {
      const uint32_t most = type == kByte ? 4 : 3;
      if (count > most) return 0;
      uint32_t value = 0;
      // The first byte is the lowest whatever the byte order: 01 02 gives 0x0201.
      for (uint32_t i = 0; i < count; ++i) value |= uint32_t{field[i]} << (8 * i);
      return value;
    }
    default:
      return 0;
  }
}

bool ParseTiffDirectory(KCandidateReader& reader, bool bigEndian, uint64_t offset, uint64_t maxOffset, bool olympusTags,
                        const TiffDirectoryTrace& trace, TiffStripValues* values) {
  *values = TiffStripValues{};
  if (offset > maxOffset) {
    TraceGoto(trace.function, trace.offsetTooLarge);
    return false;
  }
  const uint16_t entries = reader.ReadU16At(offset, bigEndian);
  if (entries > kTiffMaxDirectoryEntries) {
    TraceGoto(trace.function, trace.tooManyEntries);
    return false;
  }
  uint16_t previousTag = 0;
  uint64_t valuesEnd = 0;
  for (uint32_t g = 0; g < entries; ++g) {
    uint8_t entry[kTiffEntryBytes];
    if (!reader.ReadAt(offset + 2 + uint64_t{kTiffEntryBytes} * g, entry, sizeof(entry))) {
      TraceGoto(trace.function, trace.readFailed);
      return false;
    }
    const uint16_t tag = LoadU16(entry, bigEndian);
    const uint16_t type = LoadU16(entry + 2, bigEndian);
    if (type > kLastType) {
      RawTrace("%s.%d\r\n", trace.function, trace.badType);
      RawTrace("directoryEntry.entryType=%u\r\n", type);
      return false;
    }
    // Equal tags pass, and a repeated strip tag overwrites the earlier value.
    if (g > 0 && tag < previousTag) {
      TraceGoto(trace.function, trace.tagOrder);
      return false;
    }
    previousTag = tag;
    const uint32_t value = TiffEntryValue(entry, bigEndian);
    if (tag == kTiffTagStripOffsets || (olympusTags && tag == kTiffTagJpegOffset)) values->offset = value;
    if (tag == kTiffTagStripByteCounts || (olympusTags && tag == kTiffTagJpegLength)) values->count = value;
    valuesEnd = std::max(valuesEnd, TiffEntryValuesEnd(entry, bigEndian));
  }
  // The entry count, the entries and the link to the next directory.
  const uint64_t entriesEnd = offset + 2 + uint64_t{kTiffEntryBytes} * entries + 4;
  // Set only after the last entry, so a failed parse leaves it 0. A directory at 8 with 10 entries
  // ends at 8 + 2 + 120 + 4 = 134 unless some values lie further on.
  values->directoryEnd = std::max(entriesEnd, valuesEnd);
  return true;
}
