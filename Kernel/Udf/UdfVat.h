// The virtual allocation table of a write-once disc: entry n is the logical block
// where virtual block n now lies.
#pragma once

#include <span>
#include <vector>

#include "Kernel/Base/Types.h"

namespace udf {

// Reads the entries of a table whose file is fileBytes long (its information length)
// from data (what was read of it; bytes beyond fileBytes are padding, not entries).
// The UDF 2.00 form has a header: it is taken when the entry's file type is 248, or
// when bytes 4-7 repeat the first four bytes of the logical volume identifier and
// bytes 132-135 hold 0xFFFFFFFF; its entries start at the header length. Otherwise
// the UDF 1.50 form: entries from byte 0, followed by a 36-byte trailer.
// 1 with the entries (possibly none), or 0 when the table is too short for its form
// or memory runs out.
int ParseVat(std::span<const u8> data, u64 fileBytes, u8 fileType, const u8* lvIdentifier,
             std::vector<u32>* entries);

}  // namespace udf
