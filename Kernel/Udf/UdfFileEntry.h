// File entries (261) and extended file entries (266): their plausibility test and
// their parse into a size, a modification time and either the runs of sectors that
// hold the data or the data embedded in the entry itself. Allocation extent
// descriptors (258), which continue an entry's list of runs, parse here too.
#pragma once

#include <span>

#include "Kernel/Base/Types.h"
#include "Kernel/Stream/KExtentList.h"
#include "Kernel/Udf/UdfTime.h"

namespace udf {

// Where an entry's list of runs goes on: the logical block and byte length of the
// next allocation extent descriptor.
struct UdfContinuation {
  bool present = false;
  u32 block = 0;
  u32 length = 0;
};

struct UdfParsedEntry {
  u16 tagIdentifier = 0;
  u32 tagLocation = 0;
  u8 fileType = 0;
  u32 allocationType = 0;
  // The information length, all 64 bits of it.
  u64 size = 0;
  UdfSystemTime modifiedTime;
  u64 modified = 0;  // 100 ns units since 1601, no time-zone conversion
  // Runs of the data, each starting at partition start + its logical block.
  KExtentList extents;
  UdfContinuation continuation;
  // Embedded data (allocation type 3): it lies inside the parsed bytes, and
  // embeddedBytes of it (the entry's L_AD) are there.
  const u8* embedded = nullptr;
  u32 embeddedBytes = 0;

  // The embedded bytes that belong to the file: no more than the entry holds.
  u32 EmbeddedFileBytes() const {
    return size < embeddedBytes ? static_cast<u32>(size) : embeddedBytes;
  }
};

// Parses the entry in bytes (one logical block, or less when less was read). The
// descriptor must be sound (tag checksum, version, CRC), of identifier 261 or 266,
// of allocation type 0 to 3, and its extended attributes and allocation descriptors
// (L_EA, L_AD) must lie within bytes. Descriptors are walked until one of length 0;
// one of extent type 3 ends the walk and is given as the continuation. An extent of
// type 1 or 2 (allocated but not recorded, or neither), and the part of an extended
// descriptor's extent past its recorded length (in whole blocks), give runs that are
// not recorded: zeros of their length, whatever their address. 1 or 0.
int ParseFileEntry(std::span<const u8> bytes, u64 partitionStart, UdfParsedEntry* out);

// Appends the runs of the allocation extent descriptor in bytes (tag 258, its
// descriptors bounded by the bytes) to out, and gives its own continuation. 1, or 0
// for anything that is not a sound descriptor of that kind or when memory runs out.
int ParseAllocationExtent(std::span<const u8> bytes, u32 allocationType, u64 partitionStart,
                          KExtentList* out, UdfContinuation* next);

// The Full Scan's test for a sector that holds a file entry: a sound descriptor of
// identifier 261 or 266; when logical blocks recorded is nonzero, it equals
// ceil(information length / 2048), or is less when the entry's own descriptors name
// an extent that is not recorded (a file with holes); and the access, modification and attribute
// times pass IsUdfTimestampSane.
bool IsFileEntrySane(std::span<const u8> bytes);

}  // namespace udf
