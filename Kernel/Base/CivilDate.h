// Dates of the proleptic Gregorian calendar as a count of whole days since
// 1970-01-01 (negative before it), and back. The readers' time stamps and the
// program's date texts all go through these.
#pragma once

#include "Kernel/Base/Types.h"

namespace calendar {

// Days from 1601-01-01, where file times count from, to 1970-01-01.
inline constexpr i64 kDaysFrom1601To1970 = 134774;
// File times count 100 ns units.
inline constexpr u64 kFileTimeUnitsPerSecond = 10000000;

struct CivilDate {
  i64 year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};

bool IsLeapYear(i64 year);

// The days of month (1-12) in year.
int DaysInMonth(i64 year, int month);

// Days from 1970-01-01 to year-month-day; month 1-12, day 1 to the month's last.
i64 DaysFromCivil(i64 year, int month, int day);

// The date that lies days after 1970-01-01.
CivilDate CivilFromDays(i64 days);

// A date with its time of day, as the readers' time stamps and the scan-result file
// give them.
struct CivilTime {
  i64 year = 0;
  int month = 0;   // 1-12
  int day = 0;     // 1-31
  int hour = 0;    // 0-23
  int minute = 0;  // 0-59
  int second = 0;  // 0-59
  int milliseconds = 0;
};

// The file time (100 ns units since 1601-01-01) of time, taken with no zone; 0 for a
// date or time of day that does not exist, or a year outside 1601 to 30827.
u64 FileTimeFromCivil(const CivilTime& time);

}  // namespace calendar
