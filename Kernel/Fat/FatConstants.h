// Numbers of the FAT reader: type codes, on-disc offsets and marks, and the caps that
// keep every walk over damaged tables finite.
#pragma once

#include "Kernel/Base/Types.h"

namespace fat {

// Type codes, as partition types: what DetectFatType answers and FsInfo records.
constexpr int kTypeFat12 = 1;
constexpr int kTypeFat16 = 6;
constexpr int kTypeFat32 = 11;
constexpr int kTypeNtfs = 7;
constexpr int kTypeNone = -1;

// The only sector size the reader accepts, and the span of a boot sector it examines.
constexpr u32 kSectorBytes = 2048;
constexpr u32 kBootSectorBytes = 512;
// The backup boot sector lies this many sectors into its file system.
constexpr u32 kBackupBootOffset = 6;

// Boot-sector fields (byte offsets, little-endian).
constexpr u32 kBootOemName = 3;             // 8 bytes; "NTFS    " marks NTFS
constexpr u32 kBootBytesPerSector = 11;     // u16
constexpr u32 kBootSectorsPerCluster = 13;  // u8
constexpr u32 kBootReservedSectors = 14;    // u16
constexpr u32 kBootFatCount = 16;           // u8
constexpr u32 kBootTotalSectors16 = 19;     // u16
constexpr u32 kBootSectorsPerFat16 = 22;    // u16
constexpr u32 kBootTotalSectors32 = 32;     // u32
constexpr u32 kBootSectorsPerFat32 = 36;    // u32
constexpr u32 kBootRootCluster = 44;        // u32
constexpr u32 kBootFat1216Tag = 54;         // 8 bytes
constexpr u32 kBootFat32Tag = 82;           // 8 bytes

// Directory entries.
constexpr u32 kDirEntryBytes = 32;
constexpr u32 kEntryName = 0;              // 8 bytes
constexpr u32 kEntryExtension = 8;         // 3 bytes
constexpr u32 kShortNameBytes = 11;        // name and extension
constexpr u32 kEntryAttributes = 11;       // u8
constexpr u32 kEntryCreationTime = 14;     // u16
constexpr u32 kEntryCreationDate = 16;     // u16
constexpr u32 kEntryClusterHigh = 20;      // u16
constexpr u32 kEntryWriteTime = 22;        // u16
constexpr u32 kEntryWriteDate = 24;        // u16
constexpr u32 kEntryClusterLow = 26;       // u16
constexpr u32 kEntrySize = 28;             // u32

constexpr u8 kAttrVolumeLabel = 0x08;
constexpr u8 kAttrDirectory = 0x10;
constexpr u8 kAttrReserved = 0x40;
constexpr u8 kAttrLongNamePart = 0x0F;
constexpr u8 kDeletedMark = 0xE5;
constexpr u8 kLongNameLastPart = 0x40;
// The highest sequence number a long-name part may carry.
constexpr u8 kLongNameMaxSequence = 22;

// Long-name assembly.
constexpr int kLongNameMaxParts = 20;
constexpr int kLongNamePartChars = 13;
// UCS-2 offsets of a part's 13 characters.
constexpr u32 kLongNameCharOffsets[kLongNamePartChars] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
// A part's byte holding the checksum of its short entry's name.
constexpr u32 kLongNameChecksum = 13;
// Room of a name, its NUL included; names hold at most 519 bytes.
constexpr int kNameBufferBytes = 520;
constexpr int kMaxNameBytes = kNameBufferBytes - 1;

// FAT entries above these are end-of-chain marks; the value after each is the
// bad-cluster mark.
constexpr u32 kEndMarkAbove12 = 0xFF6;
constexpr u32 kEndMarkAbove16 = 0xFFF6;
constexpr u32 kEndMarkAbove32 = 0x0FFFFFF6;
constexpr u32 kBadCluster12 = 0xFF7;
constexpr u32 kBadCluster16 = 0xFFF7;
constexpr u32 kBadCluster32 = 0x0FFFFFF7;
// The listings end a chain from this value on, whatever the type.
constexpr u32 kChainEndFrom = 0xFFFFFFF7;

// Entry-count caps per type.
constexpr u64 kMaxEntries12 = 0xFFF;
constexpr u64 kMaxEntries16 = 0xFFFF;
constexpr u64 kMaxEntries32 = 0xFFFFFFFF;

// A rebuilt FAT16 or FAT12 file system's root directory is looked for in this many
// sectors before its data area.
constexpr u32 kRebuiltRootSectors = 64;
// Rebuilt candidates with more root children than this are retyped by size.
constexpr u32 kRetypeRootChildren = 2;
constexpr u64 kFat12MaxSectors = 0x40000;
constexpr u64 kFat16MaxSectors = 0x800000;

// Cluster sizes a "." directory is tried with.
constexpr u32 kClusterSizes[] = {1, 2, 4, 8, 16, 32, 64, 128};

// Scores of a candidate.
constexpr u32 kScoreBootSector = 1000;
constexpr u32 kScoreDotDirectory = 10;
constexpr u32 kScoreFile = 1;

// A directory-like sector holding one entry may hold no more than this many bytes.
constexpr u64 kSingleEntryMaxBytes = 0x3FFFFFFF;

// Clusters read for one directory before its walk ends.
constexpr int kMaxDirectoryClusters = 1000;
// Sectors of the buffer a found file is written through.
constexpr u32 kRecoverChunkSectors = 126;

// Extra bytes of a FAT node: id, parent id, first cluster.
constexpr u32 kNodeExtraBytes = 12;
// Offset of the first cluster within a node's reader bytes.
constexpr int kNodeFirstClusterOffset = 0;
// Room of the root node's name, its NUL included.
constexpr int kRootNameBytes = 260;

}  // namespace fat
