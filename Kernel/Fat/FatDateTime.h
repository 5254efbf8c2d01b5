// A directory entry's DOS date and time as a file time: 100 ns units since
// 1601-01-01, without any time-zone conversion.
#pragma once

#include "Kernel/Base/Types.h"

namespace fat {

// 1 with the file time in out; 0 (out = 0) when a field is out of range: month 1-12,
// a day that exists in that month, hour below 24, minute below 60, seconds below 60.
int DosDateTimeToFileTime(u16 date, u16 time, u64* out);

}  // namespace fat
