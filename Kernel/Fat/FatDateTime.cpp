#include "Kernel/Fat/FatDateTime.h"

#include "Kernel/Base/CivilDate.h"

namespace fat {

namespace {

constexpr u64 kTicksPerSecond = 10000000;

}  // namespace

int DosDateTimeToFileTime(u16 date, u16 time, u64* out) {
  *out = 0;
  const int year = 1980 + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > calendar::DaysInMonth(year, month)) return 0;
  if (hour > 23 || minute > 59 || second > 59) return 0;
  const i64 days = calendar::DaysFromCivil(year, month, day) + calendar::kDaysFrom1601To1970;
  const u64 seconds = static_cast<u64>(days) * 86400 + static_cast<u64>(hour * 3600 + minute * 60 + second);
  *out = seconds * kTicksPerSecond;
  return 1;
}

}  // namespace fat
