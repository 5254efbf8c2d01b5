// Which of several file entries that claim one logical block is the file's current
// version. On write-once media a rewritten file gets a new entry at the same virtual
// block, and the older entries stay on the disc: the current one is the entry the
// virtual allocation table maps the block to, when a table was seen; else the one
// recorded most recently, by unique id and then by place on the medium.
#pragma once

#include <span>
#include <vector>

#include "Kernel/Base/Types.h"

namespace udf {

// What decides between two entries of one block.
struct UdfEntryVersion {
  bool mappedByVat = false;  // the table maps the block to this entry's sector
  u64 uniqueId = 0;
  u32 ownSector = 0;
};

// True when a is a more recent version than b.
bool IsMoreCurrentVersion(const UdfEntryVersion& a, const UdfEntryVersion& b);

// The unique id of the file entry (261) or extended file entry (266) that bytes
// start with; 0 when bytes are too short to hold it.
u64 FileEntryUniqueId(std::span<const u8> bytes);

// True when table (the file's bytes, fileBytes long) ends with the 36-byte trailer of
// a UDF 1.50 virtual allocation table: its entity identifier "*UDF Virtual Alloc Tbl".
bool HasVat15Trailer(std::span<const u8> table, u64 fileBytes);

// True when vat maps block to ownSector in a partition starting at partitionStart.
bool VatMapsBlockTo(const std::vector<u32>& vat, u32 partitionStart, u32 block, u32 ownSector);

}  // namespace udf
