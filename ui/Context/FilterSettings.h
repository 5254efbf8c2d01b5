// What the Filter command asks of the found files.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Base/Types.h"

struct FilterSettings {
  int useName = 0;
  // Name or extension patterns with '*' and '?', each trimmed and not empty.
  std::vector<std::string> patterns;
  int useSize = 0;
  i64 minSize = 0;  // inclusive
  i64 maxSize = 0;  // inclusive
  int useDate = 0;
  // 0 tests the modification date; any other value switches the date test off.
  int dateKind = 0;
  u64 minTime = 0;  // 100 ns units since 1601, inclusive
  u64 maxTime = 0;  // inclusive; the main window moves it to the end of its day
  int showNormal = 1;
  int showDeleted = 1;
};
