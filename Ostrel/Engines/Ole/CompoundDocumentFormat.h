// Where the compound-document engine finds its fields: the 512-byte header and the
// 128-byte directory entries. Offsets in bytes, numbers little-endian.
#pragma once

#include <cstdint>

namespace compound {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kHeaderBytes = 512;

constexpr uint32_t kMinorVersion = 24;
constexpr uint32_t kMajorVersion = 26;
constexpr uint32_t kByteOrder = 28;
constexpr uint32_t kSectorShift = 30;
constexpr uint32_t kShortSectorShift = 32;
constexpr uint32_t kSatSectorCount = 44;
constexpr uint32_t kFirstDirectorySector = 48;
constexpr uint32_t kFirstSsatSector = 60;
constexpr uint32_t kSsatSectorCount = 64;
constexpr uint32_t kFirstMsatSector = 68;
constexpr uint32_t kMsatSectorCount = 72;
constexpr uint32_t kHeaderMsat = 76;
constexpr uint32_t kHeaderMsatEntries = 109;

constexpr uint32_t kEntryBytes = 128;
constexpr uint32_t kEntryName = 0;
constexpr uint32_t kEntryNameUnits = 32;
constexpr uint32_t kEntryNameLength = 64;
constexpr uint32_t kEntryObjectType = 66;
constexpr uint32_t kEntryColour = 67;
constexpr uint32_t kEntryStartSector = 116;
constexpr uint32_t kEntryStreamSize = 120;

// Sector sizes the engine parses: from one directory entry (128 bytes) up to the
// largest sector the format defines (4096 bytes).
constexpr uint32_t kMinSectorShift = 7;
constexpr uint32_t kMaxSectorShift = 12;

// Caps on what one candidate may make the parser read and hold.
constexpr uint32_t kMaxMsatSectors = 8192;
constexpr uint32_t kMaxSatSectors = 8192;
constexpr uint32_t kMaxSsatSectors = 2048;
// 8 MiB of directory: far beyond any real document's.
constexpr uint32_t kMaxDirectoryEntrySlots = 65536;
// No sector number above this is addressed; it keeps every offset below 2 GiB plus a
// sector.
constexpr uint32_t kMaxAddressableBytes = 0x7FFFFFFF;
// Directory entries larger than this are not believed.
constexpr uint32_t kMaxStreamSize = 0x4000000;

}  // namespace compound
