/*
 * Converts between calendar dates and day numbers with integer arithmetic alone, and builds file
 * times on top of that. FileTimeFromCivil checks its fields first, since DaysInMonth and
 * DaysFromCivil rely on a valid month.
 */
#include "Kernel/Base/CivilDate.h"

namespace calendar {

// The two conversions count years from March, so that the leap day ends each
// counted year, in eras of 400 years (146097 days); 719468 is the day number of
// 1970-01-01 counted from 0000-03-01.
namespace {

constexpr i64 kDaysPerEra = 146097;
constexpr i64 kDaysFromMarchYear0To1970 = 719468;

}  // namespace

bool IsLeapYear(i64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(i64 year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

i64 DaysFromCivil(i64 year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  // Subtracting 399 makes the division round down for negative years: year -1 falls in era -1 as
  // yearOfEra 399.
  const i64 era = (year >= 0 ? year : year - 399) / 400;
  const i64 yearOfEra = year - era * 400;
  // Months count from March as 0, and (153 * m + 2) / 5 gives the days before month m: 0 for
  // March, 31 for April, 61 for May.
  const i64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const i64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * kDaysPerEra + dayOfEra - kDaysFromMarchYear0To1970;
}

CivilDate CivilFromDays(i64 days) {
  const i64 z = days + kDaysFromMarchYear0To1970;
  const i64 era = (z >= 0 ? z : z - (kDaysPerEra - 1)) / kDaysPerEra;
  const i64 dayOfEra = z - era * kDaysPerEra;
  // Leap days are taken out before dividing by 365. Day 1460, the first leap day of an era,
  // becomes 1459 and stays in year 3; undivided by this correction it would land in year 4.
  const i64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const i64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const i64 monthIndex = (5 * dayOfYear + 2) / 153;
  CivilDate date;
  date.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  date.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  date.year = yearOfEra + era * 400 + (date.month <= 2 ? 1 : 0);
  return date;
}

u64 FileTimeFromCivil(const CivilTime& t) {
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12) return 0;
  // The month must already be checked here, because DaysInMonth uses it as an array index.
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return 0;
  if (t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 || t.second < 0 || t.second > 59) return 0;
  if (t.milliseconds < 0 || t.milliseconds > 999) return 0;
  const i64 days = DaysFromCivil(t.year, t.month, t.day) + kDaysFrom1601To1970;
  const i64 seconds = ((days * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
  return static_cast<u64>(seconds) * kFileTimeUnitsPerSecond + static_cast<u64>(t.milliseconds) * 10000u;
}

}  // namespace calendar
