// Counters the readers raise while they sieve the chunks of a Full Scan. The
// scanning dialog owns them, zeroes them at the start of the pass and shows
// [3], [6], [8] and [9] and their sum.
#pragma once

#include "Kernel/Base/Types.h"

enum ScanStatIndex {
  kStatFatBootSectors = 0,
  kStatFatDotDirectories = 1,
  kStatFatDirectoryLike = 2,
  kStatFatFiles = 3,
  kStatDeepScanHits = 6,
  kStatIsoRecords = 8,
  kStatUdfEntries = 9,
};

struct ScanStats {
  u32 counts[10] = {};
};
