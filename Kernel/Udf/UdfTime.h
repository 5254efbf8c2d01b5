// UDF timestamps: their plausibility and their conversion to the engine's time
// (100 ns units since 1601-01-01, the FILETIME count) with no time-zone conversion.
#pragma once

#include "Kernel/Base/Types.h"

namespace udf {

constexpr u32 kTimestampBytes = 12;

// The fields of a timestamp that are used; the others are 0.
struct UdfSystemTime {
  u16 year = 0;
  u16 month = 0;
  u16 day = 0;
  u16 hour = 0;
  u16 minute = 0;
  u16 second = 0;
  u16 milliseconds = 0;
};

// Year (bytes 2-3), month, day, hour, minute, second (bytes 4-8) of the 12 bytes at
// timestamp; the time-zone word and the fractions are not used.
void UdfTimestampToSystemTime(const u8* timestamp, UdfSystemTime* out);

// The time as 100 ns units since 1601-01-01, or 0 for a date that does not exist or
// lies outside the years 1601 to 30827.
u64 SystemTimeToFileTime(const UdfSystemTime& time);

// day < 32, month < 13, hour < 25, minute <= 60, day != 0 and month != 0.
bool IsUdfTimestampSane(const u8* timestamp);

}  // namespace udf
