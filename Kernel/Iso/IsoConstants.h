// Fixed numbers of the ISO9660 and Joliet reader: on-disc layout and the caps that
// bound every walk over what a disc says about itself.
#pragma once

#include "Kernel/Base/Types.h"

namespace iso {

// Logical sectors of ISO9660 as this reader walks them.
constexpr u32 kSectorSize = 2048;

// Volume descriptors start at sector 16 of a session; the reader looks at 20 of them.
constexpr u32 kDescriptorFirstSector = 16;
constexpr u32 kDescriptorSectorCount = 20;

constexpr u8 kDescriptorPrimary = 1;
constexpr u8 kDescriptorSupplementary = 2;
constexpr u8 kDescriptorTerminator = 255;

// Byte offsets inside a volume descriptor.
constexpr u32 kVdType = 0;
constexpr u32 kVdStandardId = 1;      // "CD001", 5 bytes
constexpr u32 kVdVolumeFlags = 7;     // supplementary: bit 0 = escape sequences not registered
constexpr u32 kVdVolumeId = 40;       // 32 bytes
constexpr u32 kVdVolumeIdLength = 32;
constexpr u32 kVdVolumeSpaceSize = 80;     // both-endian u32
constexpr u32 kVdEscapeSequences = 88;     // 32 bytes (supplementary)
constexpr u32 kVdPathTableSize = 132;      // both-endian u32
constexpr u32 kVdPathTableLocationLe = 140;
constexpr u32 kVdRootDirectoryRecord = 156;  // 34 bytes

// Directory record layout.
constexpr u32 kDrLength = 0;
constexpr u32 kDrExtAttrLength = 1;
constexpr u32 kDrExtent = 2;      // both-endian u32
constexpr u32 kDrDataLength = 10; // both-endian u32
constexpr u32 kDrDate = 18;       // 7 bytes
constexpr u32 kDrFlags = 25;
constexpr u32 kDrIdLength = 32;
constexpr u32 kDrIdentifier = 33;
// The fixed part plus a one-byte identifier: anything shorter is not a record.
constexpr u32 kDrMinLength = 34;
constexpr u8 kDrFlagDirectory = 0x02;
// An associated file: it shares its identifier with the file it goes with.
constexpr u8 kDrFlagAssociated = 0x04;
// Set on every record of a file recorded in several sections but its last.
constexpr u8 kDrFlagMultiExtent = 0x80;

// Path table record layout.
constexpr u32 kPtIdLength = 0;
constexpr u32 kPtExtent = 2;
constexpr u32 kPtParent = 6;
constexpr u32 kPtIdentifier = 8;

// The recording date's GMT offset, in 15-minute steps, as the sieve accepts it.
constexpr int kMinGmtOffset = -48;
constexpr int kMaxGmtOffset = 52;

// Caps on what the disc may ask of the reader.
// A path table holds at most 65535 records (the parent number is 16-bit) of at most
// 8 + 255 + 1 bytes each.
constexpr u32 kMaxPathTableBytes = 65535u * 264u;
// A directory larger than this is taken as damage; its first sectors are still read.
constexpr u32 kMaxDirectoryBytes = 32u * 1024 * 1024;
// Directory sectors one walk (a Quick Scan's listing of a track, or the Full Scan's
// reads of directories named by records) may read when the medium's size is unknown.
constexpr u64 kUnknownMediumSectorBudget = 1u << 21;
// Entries one reader makes, and directory starts one Full Scan remembers.
constexpr u32 kMaxEntries = 1u << 22;
constexpr u32 kMaxDirectoryHits = 1u << 22;
// Sections one file may have: more than the records of the largest directory a walk
// reads (kMaxDirectoryBytes / kDrMinLength) is damage.
constexpr u32 kMaxFileSections = 1u << 20;

// Record 0 is made this long so that the names it is given later fit.
constexpr int kRootNameCapacity = 260;
// Ids of the Quick Scan: directories by path-table position, files by a counter.
constexpr u32 kPathTableIdBase = 0x10000000;
constexpr u32 kFileIdBase = 256;

// Longest text a converted name or label may take.
constexpr u32 kMaxNameBytes = 511;
constexpr u32 kMaxLabelBytes = 255;

}  // namespace iso
