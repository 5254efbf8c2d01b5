/*
 * Checks the calendar functions in three ways: against tables of known values, against each other,
 * and by walking through the days one at a time. The tables pin the day numbers to real dates,
 * which the walk alone could not do, since it compares each day only with its neighbour. The last
 * test builds on the same calendar and checks file times, where 0 is the answer for a moment that
 * is refused.
 */
#include <gtest/gtest.h>

#include "Kernel/Base/CivilDate.h"

namespace {

using calendar::CivilDate;

// Day numbers from Python's datetime.date (proleptic Gregorian), except 0000-xx and
// 30828-09-14: the last day a file time reaches (0x7FFFFFFFFFFFFFFF / 864000000000 =
// 10675199 days after 1601-01-01).
TEST(CivilDate, ConvertsBothWaysAtTheEdges) {
  // The pairs around the end of February show the leap rule: 1900-02-28 and 1900-03-01 are one day
  // apart (-25509, -25508), while 2000-02-29 has a number of its own, 11016, just before
  // 2000-03-01. Dates before 1970 are negative.
  const struct {
    i64 year;
    int month, day;
    i64 days;
  } cases[] = {
      {1970, 1, 1, 0},          {1969, 12, 31, -1},       {1601, 1, 1, -134774},
      {1600, 12, 31, -134775},  {1600, 2, 29, -135081},   {1900, 2, 28, -25509},
      {1900, 3, 1, -25508},     {1972, 2, 29, 789},       {1980, 1, 1, 3652},
      {2000, 2, 29, 11016},     {2000, 3, 1, 11017},      {2038, 1, 19, 24855},
      {2100, 2, 28, 47540},     {2100, 3, 1, 47541},      {2107, 12, 31, 50402},
      {9999, 12, 31, 2932896},  {30828, 9, 14, 10540425}, {1, 1, 1, -719162},
      {0, 3, 1, -719468},       {0, 2, 29, -719469},      {0, 1, 1, -719528},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(calendar::DaysFromCivil(c.year, c.month, c.day), c.days) << c.year << "-" << c.month << "-" << c.day;
    const CivilDate date = calendar::CivilFromDays(c.days);
    EXPECT_EQ(date.year, c.year) << c.days;
    EXPECT_EQ(date.month, c.month) << c.days;
    EXPECT_EQ(date.day, c.day) << c.days;
  }
  // The constant is the distance as a positive number, 134774, hence the minus sign.
  EXPECT_EQ(calendar::kDaysFrom1601To1970, -calendar::DaysFromCivil(1601, 1, 1));
}

TEST(CivilDate, KnowsTheLeapYearsAndMonthLengths) {
  const struct {
    i64 year;
    bool leap;
  } years[] = {{1600, true}, {1601, false}, {1900, false}, {1980, true},  {2000, true},
               {2100, false}, {2107, false}, {2400, true}, {0, true},     {-4, true}};
  for (const auto& y : years) {
    EXPECT_EQ(calendar::IsLeapYear(y.year), y.leap) << y.year;
    EXPECT_EQ(calendar::DaysInMonth(y.year, 2), y.leap ? 29 : 28) << y.year;
  }
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(calendar::DaysInMonth(2023, month), lengths[month - 1]);
}

// Every day from before year 0 to past the last file time follows the day before it.
TEST(CivilDate, StepsOneDayAtATimeAcrossTheWholeRange) {
  // The walk needs a sound start, so the first day is converted back before anything is compared
  // with it.
  CivilDate previous = calendar::CivilFromDays(-800000);
  ASSERT_EQ(calendar::DaysFromCivil(previous.year, previous.month, previous.day), -800000);
  for (i64 days = -799999; days <= 10600000; ++days) {
    const CivilDate date = calendar::CivilFromDays(days);
    const bool nextDay = date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
    // A month may turn only from its last day, which ties CivilFromDays to DaysInMonth. A wrong
    // January 32 would pass as nextDay, but the step after it would then fit none of the three
    // cases.
    const bool nextMonth = date.year == previous.year && date.month == previous.month + 1 && date.day == 1 &&
                           previous.day == calendar::DaysInMonth(previous.year, previous.month);
    const bool nextYear = date.year == previous.year + 1 && date.month == 1 && date.day == 1 && previous.month == 12 &&
                          previous.day == 31;
    ASSERT_TRUE(nextDay || nextMonth || nextYear) << days;
    // Converting back at each step proves the two directions agree on all the days walked, not
    // just on those in the table.
    ASSERT_EQ(calendar::DaysFromCivil(date.year, date.month, date.day), days);
    previous = date;
  }
}

// Expected values from Python: (datetime(...) - datetime(1601, 1, 1)) // timedelta(microseconds=1) * 10,
// and for 30827 the same count of days by calendar.isleap.
TEST(CivilDate, GivesFileTimesOfRealMomentsAndZeroForTheRest) {
  // File times count units of 100 nanoseconds from 1601-01-01, so one second after it is 10000000,
  // and 1970 is 134774 days * 864000000000. The start itself would also count 0, the same as a
  // refusal, so the table begins one second later.
  const struct {
    calendar::CivilTime time;
    u64 fileTime;
  } cases[] = {
      {{1970, 1, 1, 0, 0, 0, 0}, 116444736000000000ull},
      {{2021, 6, 15, 12, 34, 56, 0}, 132682340960000000ull},
      {{2024, 2, 29, 23, 59, 59, 999}, 133537247999990000ull},
      {{1601, 1, 1, 0, 0, 1, 0}, 10000000ull},
      {{30827, 12, 31, 23, 59, 59, 999}, 9223149887999990000ull},
      // Moments that do not exist, or lie outside the years file times are made for.
      {{1600, 12, 31, 23, 59, 59, 0}, 0},
      {{30828, 1, 1, 0, 0, 0, 0}, 0},
      {{2023, 2, 29, 0, 0, 0, 0}, 0},
      {{2024, 13, 1, 0, 0, 0, 0}, 0},
      {{2024, 0, 1, 0, 0, 0, 0}, 0},
      {{2024, 1, 0, 0, 0, 0, 0}, 0},
      {{2024, 1, 1, 24, 0, 0, 0}, 0},
      {{2024, 1, 1, 0, 60, 0, 0}, 0},
      {{2024, 1, 1, 0, 0, 60, 0}, 0},
      {{2024, 1, 1, 0, 0, 0, 1000}, 0},
      {{2024, 1, 1, -1, 0, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    const calendar::CivilTime& t = c.time;
    EXPECT_EQ(calendar::FileTimeFromCivil(t), c.fileTime)
        << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":" << t.second << "."
        << t.milliseconds;
  }
}

}  // namespace
