/*
 * Reads timestamp fields at fixed offsets, tests them roughly, and leaves the calendar arithmetic
 * to FileTimeFromCivil.
 */
#include "Kernel/Udf/UdfTime.h"

#include "Kernel/Base/CivilDate.h"
#include "Kernel/Udf/UdfBytes.h"

namespace udf {

void UdfTimestampToSystemTime(const u8* timestamp, UdfSystemTime* out) {
  *out = UdfSystemTime{};
  out->year = ReadLe16(timestamp + 2);
  out->month = timestamp[4];
  out->day = timestamp[5];
  out->hour = timestamp[6];
  out->minute = timestamp[7];
  out->second = timestamp[8];
}

u64 SystemTimeToFileTime(const UdfSystemTime& t) {
  return calendar::FileTimeFromCivil({t.year, t.month, t.day, t.hour, t.minute, t.second, t.milliseconds});
}

bool IsUdfTimestampSane(const u8* timestamp) {
  const u8 month = timestamp[4];
  const u8 day = timestamp[5];
  const u8 hour = timestamp[6];
  const u8 minute = timestamp[7];
  // The day is not checked against the month: 31 February passes here, and SystemTimeToFileTime
  // then gives 0 for it. The seconds are not looked at.
  return day < 32 && month < 13 && hour < 25 && minute <= 60 && day != 0 && month != 0;
}

}  // namespace udf
