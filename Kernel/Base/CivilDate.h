// Dates of the proleptic Gregorian calendar as a count of whole days since
// 1970-01-01 (negative before it), and back. The readers' time stamps and the
// program's date texts all go through these.
#pragma once

#include "Kernel/Base/Types.h"

namespace calendar {

// Days from 1601-01-01, where file times count from, to 1970-01-01.
inline constexpr i64 kDaysFrom1601To1970 = 134774;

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

}  // namespace calendar
