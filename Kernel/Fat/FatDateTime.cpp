#include "Kernel/Fat/FatDateTime.h"

namespace fat {

namespace {

constexpr i64 kDaysFrom1601To1970 = 134774;
constexpr u64 kTicksPerSecond = 10000000;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given civil date.
i64 DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const i64 era = (year >= 0 ? year : year - 399) / 400;
  const i64 yearOfEra = year - era * 400;
  const i64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const i64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

}  // namespace

int DosDateTimeToFileTime(u16 date, u16 time, u64* out) {
  *out = 0;
  const int year = 1980 + (date >> 9);
  const int month = (date >> 5) & 0x0F;
  const int day = date & 0x1F;
  const int hour = time >> 11;
  const int minute = (time >> 5) & 0x3F;
  const int second = (time & 0x1F) * 2;
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return 0;
  if (hour > 23 || minute > 59 || second > 59) return 0;
  const i64 days = DaysFromCivil(year, month, day) + kDaysFrom1601To1970;
  const u64 seconds = static_cast<u64>(days) * 86400 + static_cast<u64>(hour * 3600 + minute * 60 + second);
  *out = seconds * kTicksPerSecond;
  return 1;
}

}  // namespace fat
