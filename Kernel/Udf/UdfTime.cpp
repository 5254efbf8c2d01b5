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
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return 0;
  if (t.day < 1 || t.day > calendar::DaysInMonth(t.year, t.month)) return 0;
  if (t.hour > 23 || t.minute > 59 || t.second > 59 || t.milliseconds > 999) return 0;
  const i64 days = calendar::DaysFromCivil(t.year, t.month, t.day) + calendar::kDaysFrom1601To1970;
  const i64 seconds = ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
  return static_cast<u64>(seconds) * 10000000ull + u64{t.milliseconds} * 10000ull;
}

bool IsUdfTimestampSane(const u8* timestamp) {
  const u8 month = timestamp[4];
  const u8 day = timestamp[5];
  const u8 hour = timestamp[6];
  const u8 minute = timestamp[7];
  return day < 32 && month < 13 && hour < 25 && minute <= 60 && day != 0 && month != 0;
}

}  // namespace udf
