// The node record of a scan-result file: 32 common bytes and the table's extra bytes,
// packed and little-endian.
//
//   0-3   owner      a 32-bit pointer slot, written as 0 and ignored on load
//   4-5   flags
//   6-9   name       a 32-bit pointer slot, written as 0 and ignored on load
//   10-17 size
//   18-25 time or start
//   26-27 type index
//   28-29 attributes
//   30-31 status
//   32-35 id         (the first of the extra bytes)
//   36-39 parent id
//   40-   the reader's own bytes
#pragma once

#include "Kernel/Base/Types.h"

struct FileNode;

constexpr int kNodeRecordCommonSize = 32;
// Extra bytes every table has at least: the id and the parent id.
constexpr int kNodeRecordCommonExtra = 8;

// Writes node into record (32 + extraBytes bytes).
void EncodeNodeRecord(const FileNode& node, u32 extraBytes, u8* record);
// Fills node's fields from record, leaving its owner and name as they are.
void DecodeNodeRecord(const u8* record, u32 extraBytes, FileNode* node);
