// The first image file directory of a TIFF-based file, as the TIFF engine and the
// Olympus type read it: at most 128 entries in ascending tag order, of which only the
// strip position and length are kept. Only the first directory is read; the chain to
// later directories is never followed, so a directory that points back at itself
// costs nothing more.
#pragma once

#include <cstdint>

#include "Engines/Common/KCandidateReader.h"

// Names and line numbers of the parser's error exits in the trace.
struct TiffDirectoryTrace {
  const char* function;
  int offsetTooLarge;
  int tooManyEntries;
  int readFailed;
  int badType;
  int tagOrder;
};

struct TiffStripValues {
  uint32_t offset = 0;  // StripOffsets, or for Olympus files also tag 513
  uint32_t count = 0;   // StripByteCounts, or for Olympus files also tag 514
  // Where the directory (with its next-directory link) and the values kept outside its
  // entries end, from the candidate's first byte; 0 until a directory was read whole.
  uint64_t directoryEnd = 0;
};

constexpr uint32_t kTiffMaxDirectoryEntries = 128;
constexpr uint32_t kTiffEntryBytes = 12;
constexpr uint16_t kTiffTagStripOffsets = 273;
constexpr uint16_t kTiffTagStripByteCounts = 279;
constexpr uint16_t kTiffTagJpegOffset = 513;
constexpr uint16_t kTiffTagJpegLength = 514;

// The 32-bit value the parser takes from a 12-byte entry: single LONG, SLONG and FLOAT
// values, one or two SHORT values (the second in the high half), up to four BYTEs or
// three ASCII or SBYTE bytes; 0 for everything else.
uint32_t TiffEntryValue(const uint8_t* entry, bool bigEndian);

// Where the values of a 12-byte entry end when they do not fit its 4-byte field (they
// then lie at the offset the field holds); 0 when they fit or the type is unknown.
uint64_t TiffEntryValuesEnd(const uint8_t* entry, bool bigEndian);

// Reads the directory at offset (from the candidate's first byte). Fails, with its
// trace line, for an offset above maxOffset, more than 128 entries, an entry type
// above 12 or a tag below its predecessor's. values holds what was stored before the
// parse stopped. olympusTags makes tags 513 and 514 count as strip offset and length.
bool ParseTiffDirectory(KCandidateReader& reader, bool bigEndian, uint64_t offset, uint64_t maxOffset, bool olympusTags,
                        const TiffDirectoryTrace& trace, TiffStripValues* values);
