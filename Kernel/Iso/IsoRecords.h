// The on-disc records of ISO9660 that the reader uses, each parsed from a byte span.
// Parsing checks that a record lies within its span before any field is trusted.
#pragma once

#include <span>

#include "Kernel/Base/Types.h"
#include "Kernel/Iso/IsoDate.h"

// One volume descriptor sector.
struct IsoVolumeDescriptor {
  u8 type = 0;
  u8 volumeFlags = 0;
  std::span<const u8> volumeId;     // 32 bytes
  std::span<const u8> escapes;      // 32 bytes; meaningful on supplementary descriptors
  u32 volumeSpaceSize = 0;
  u32 pathTableSize = 0;
  u32 pathTableLocation = 0;        // of the little-endian path table
  // The root directory's record (bytes 156-189): whether it parses, its extent and length.
  bool hasRootRecord = false;
  u32 rootExtent = 0;
  u32 rootDataLength = 0;
  bool bothEndianMismatch = false;  // a both-endian field disagreed with itself

  // 1 when sector (at least 2048 bytes) carries "CD001" at bytes 1-5; the spans point
  // into sector, which must outlive the descriptor.
  static int Parse(std::span<const u8> sector, IsoVolumeDescriptor* out);

  // A supplementary descriptor with registered escape sequences naming one of the
  // three UCS-2 levels of Joliet: "%/@", "%/C" or "%/E" followed by a zero byte.
  bool IsJoliet() const;
};

// One record of a path table.
struct IsoPathTableRecord {
  u8 idLength = 0;
  u32 extent = 0;
  u16 parentNumber = 0;  // 1-based position of the parent in the table
  std::span<const u8> identifier;

  // Parses the record at the start of bytes. Returns the bytes it takes (8 + L, plus 1
  // when L is odd), or 0 when it does not fit in bytes.
  static u32 Parse(std::span<const u8> bytes, IsoPathTableRecord* out);
};

// One record of a directory.
struct IsoDirectoryRecord {
  enum ParseResult {
    kRecord,     // a whole record; length says where the next one starts
    kEnd,        // a length byte of 0, or the end of the sector: no more records here
    kBadRecord,  // its length is sound but its contents are not: skip it by its length
    kBroken,     // its length cannot be trusted: nothing more of this sector can be read
  };

  u8 length = 0;
  u32 extent = 0;
  u32 dataLength = 0;
  IsoRecordingDate date;
  u8 flags = 0;
  std::span<const u8> identifier;
  bool bothEndianMismatch = false;

  bool IsDirectory() const;
  // Another record of the same identifier follows with the file's next section.
  bool IsMultiExtent() const;
  // An associated file: another file than a record of the same identifier without it.
  bool IsAssociated() const;

  // Parses the record at offset of sector. A record never crosses the end of the span.
  static ParseResult Parse(std::span<const u8> sector, u32 offset, IsoDirectoryRecord* out);
};
