// Numbers of the UDF structures the reader follows (ECMA-167 as UDF profiles them)
// and the caps that bound every walk over what a disc claims.
#pragma once

#include "Kernel/Base/Types.h"

namespace udf {

// Descriptor tag identifiers.
constexpr u16 kTagAnchor = 2;
constexpr u16 kTagPartition = 5;
constexpr u16 kTagLogicalVolume = 6;
constexpr u16 kTagFileSet = 256;
constexpr u16 kTagFileIdentifier = 257;
constexpr u16 kTagAllocationExtent = 258;
constexpr u16 kTagFileEntry = 261;
constexpr u16 kTagExtendedFileEntry = 266;

constexpr u32 kTagBytes = 16;
// The reader works in logical blocks of 2048 bytes, one sector each.
constexpr u32 kBlockBytes = 2048;
// A descriptor's CRC covers at most this many bytes after its tag.
constexpr u32 kMaxCrcLength = 4096;

// Where a track's anchor lies, in sectors from the track start.
constexpr u64 kAnchorSector = 256;
// How far the file set descriptor is looked for beyond its expected place.
constexpr u32 kFileSetSearchSectors = 400;

// Anchor volume descriptor pointer.
constexpr u32 kAnchorMainLength = 16;
constexpr u32 kAnchorMainLocation = 20;
constexpr u32 kAnchorReserveLength = 24;
constexpr u32 kAnchorReserveLocation = 28;

// Partition descriptor.
constexpr u32 kPartitionStart = 188;
constexpr u32 kPartitionLength = 192;

// Logical volume descriptor.
constexpr u32 kLvIdentifier = 84;
constexpr u32 kLvIdentifierBytes = 128;
constexpr u32 kLvBlockSize = 212;
constexpr u32 kLvFileSetLength = 248;
constexpr u32 kLvFileSetBlock = 252;

// File set descriptor.
constexpr u32 kFsdRootLength = 400;
constexpr u32 kFsdRootBlock = 404;

// File entry (261) and extended file entry (266).
constexpr u32 kIcbFileType = 27;
constexpr u32 kIcbFlags = 34;
constexpr u32 kEntryInformationLength = 56;
constexpr u32 kFeBlocksRecorded = 64;
constexpr u32 kFeAccessTime = 72;
constexpr u32 kFeModificationTime = 84;
constexpr u32 kFeAttributeTime = 96;
constexpr u32 kFeLengthEa = 168;
constexpr u32 kFeLengthAd = 172;
constexpr u32 kFeDescriptorArea = 176;
constexpr u32 kEfeBlocksRecorded = 72;
constexpr u32 kEfeAccessTime = 80;
constexpr u32 kEfeModificationTime = 92;
constexpr u32 kEfeAttributeTime = 116;
constexpr u32 kEfeLengthEa = 208;
constexpr u32 kEfeLengthAd = 212;
constexpr u32 kEfeDescriptorArea = 216;

// Allocation descriptor types (low three bits of the ICB flags).
constexpr u32 kAdShort = 0;
constexpr u32 kAdLong = 1;
constexpr u32 kAdExtended = 2;
constexpr u32 kAdEmbedded = 3;
constexpr u32 kShortAdBytes = 8;
constexpr u32 kLongAdBytes = 16;
constexpr u32 kExtendedAdBytes = 20;
constexpr u32 kExtentLengthMask = 0x3FFFFFFF;
// Extent types, in the top two bits of a length word: recorded data, space allocated
// but never written, neither (a hole of a sparse file), and the next descriptors.
constexpr u32 kExtentTypeRecorded = 0;
constexpr u32 kExtentTypeAllocated = 1;
constexpr u32 kExtentTypeUnallocated = 2;
constexpr u32 kExtentTypeContinuation = 3;

// Allocation extent descriptor (258): its descriptor area follows byte 24.
constexpr u32 kAedLengthAd = 20;
constexpr u32 kAedDescriptorArea = 24;

// ICB file types: a directory, and a UDF 2.00 virtual allocation table.
constexpr u8 kFileTypeDirectory = 4;
constexpr u8 kFileTypeVat20 = 248;

// File identifier descriptor.
constexpr u32 kFidCharacteristics = 18;
constexpr u32 kFidIdentifierLength = 19;
constexpr u32 kFidIcbLength = 20;
constexpr u32 kFidIcbBlock = 24;
constexpr u32 kFidImplementationUseLength = 36;
constexpr u32 kFidFixedBytes = 38;
// Descriptors start on 4-byte boundaries within a directory's data.
constexpr u32 kFidAlignment = 4;
constexpr u8 kFidDirectory = 0x02;
constexpr u8 kFidDeleted = 0x04;
constexpr u8 kFidParent = 0x08;

// Virtual allocation table.
constexpr u32 kVat20HeaderLength = 0;
constexpr u32 kVat20Identifier = 4;
constexpr u32 kVat20PreviousVat = 132;
constexpr u32 kVat15TrailerBytes = 36;

// Caps on what a disc may claim.
// Sectors read of one volume descriptor sequence.
constexpr u32 kMaxSequenceSectors = 256;
// Sectors read for one file entry.
constexpr u32 kMaxEntrySectors = 16;
// Sectors read into one buffer (a directory, a table): 256 MiB.
constexpr u64 kMaxBufferSectors = 131072;
// Allocation extent descriptors followed for one entry.
constexpr u32 kMaxContinuations = 1024;
// Directory levels listed below the root.
constexpr int kMaxDirectoryDepth = 512;

}  // namespace udf
