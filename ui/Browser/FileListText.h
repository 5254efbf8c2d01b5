// The texts the file list shows for a node: its type (the upper-cased part of the name
// after its last '.') and its modification time.
#pragma once

#include <QString>

#include "Kernel/Base/Types.h"

struct TreeNode;

// Empty for a missing node, FileNode or name, and for a name without '.'.
QString GetTypeText(const TreeNode* node);
// The same, as the bytes of the name after its last '.' (not upper-cased); null when
// there is none. Points into the node's name.
const char* FindTypeSuffix(const TreeNode* node);

struct CalendarTime {
  i64 year;
  int month, day, hour, minute, second;
};
// A count of 100 ns since 1601-01-01 as calendar fields, without any time-zone
// conversion; false for counts a FILETIME cannot hold (at or above 2^63).
bool SplitFileTime(u64 time, CalendarTime* out);
// "%d-%d-%d %d:%d:%d" (no leading zeros); empty for 0 and for a count that cannot be split.
QString FormatFileTime(u64 time);
