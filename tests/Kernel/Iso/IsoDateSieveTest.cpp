// Recording dates, the Full Scan's sieve over single sectors, and its record count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Kernel/Iso/IsoDate.h"
#include "Kernel/Iso/IsoDirectorySieve.h"

namespace {

// Runs a test body with the process's time zone set, restoring it afterwards.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    m_bHadOld = old != nullptr;
    if (old) m_strOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (m_bHadOld) setenv("TZ", m_strOld.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool m_bHadOld = false;
  std::string m_strOld;
};

constexpr u64 kUnitsPerSecond = 10000000ull;
// 2024-05-06 07:08:09 UTC as a file time (seconds since 1601 times 10^7). Made with
// date -u -d '2024-05-06 07:08:09' +%s, plus 11644473600.
constexpr u64 kMay2024 = (1714979289ull + 11644473600ull) * kUnitsPerSecond;

IsoRecordingDate Date(u8 year, u8 month, u8 day, u8 hour, u8 minute, u8 second, i8 offset) {
  IsoRecordingDate d;
  d.yearsSince1900 = year;
  d.month = month;
  d.day = day;
  d.hour = hour;
  d.minute = minute;
  d.second = second;
  d.gmtOffset = offset;
  return d;
}

TEST(IsoDateToFileTime, ConvertsAtTheGivenOffsetIntoLocalTime) {
  ScopedTimeZone utc("UTC");
  EXPECT_EQ(IsoDateToFileTime(Date(124, 5, 6, 7, 8, 9, 0)), kMay2024);
  // 09:08:09 at GMT+2 (8 steps of 15 minutes) is the same moment.
  EXPECT_EQ(IsoDateToFileTime(Date(124, 5, 6, 9, 8, 9, 8)), kMay2024);
  // 1900-01-01 and the year 2155 are both in range.
  EXPECT_EQ(IsoDateToFileTime(Date(0, 1, 1, 0, 0, 0, 0)), (2208988800ull * 0 + 9435484800ull) * kUnitsPerSecond);
  EXPECT_GT(IsoDateToFileTime(Date(255, 12, 31, 23, 59, 59, 0)), kMay2024);
  {
    ScopedTimeZone berlin("CET-1CEST,M3.5.0,M10.5.0/3");
    // Summer time: two hours ahead of UTC on that day.
    EXPECT_EQ(IsoDateToFileTime(Date(124, 5, 6, 7, 8, 9, 0)), kMay2024 + 7200 * kUnitsPerSecond);
  }
}

TEST(IsoDateToFileTime, ImpossibleDatesGiveZero) {
  ScopedTimeZone utc("UTC");
  const IsoRecordingDate bad[] = {
      Date(124, 0, 6, 7, 8, 9, 0),  Date(124, 13, 6, 7, 8, 9, 0), Date(124, 2, 30, 7, 8, 9, 0),
      Date(123, 2, 29, 7, 8, 9, 0), Date(124, 5, 0, 7, 8, 9, 0),  Date(124, 5, 6, 24, 8, 9, 0),
      Date(124, 5, 6, 7, 60, 9, 0), Date(124, 5, 6, 7, 8, 60, 0), Date(0, 0, 0, 0, 0, 0, 52),
  };
  for (const auto& d : bad) EXPECT_EQ(IsoDateToFileTime(d), 0u) << int(d.month) << "/" << int(d.day);
  EXPECT_NE(IsoDateToFileTime(Date(124, 2, 29, 7, 8, 9, 0)), 0u) << "2024 is a leap year";
}

TEST(IsoRecordingDate, SieveRangesAndTheNewestYear) {
  const u32 newest = IsoNewestPlausibleYear();
  const std::time_t now = std::time(nullptr);
  std::tm utcNow{};
  gmtime_r(&now, &utcNow);
  EXPECT_EQ(newest, static_cast<u32>(utcNow.tm_year + 1));
  EXPECT_GE(newest, 120u);

  const struct {
    IsoRecordingDate date;
    bool plausible;
  } cases[] = {
      {Date(124, 5, 6, 23, 30, 0, 0), true},    // a disc written in 2024
      {Date(120, 5, 6, 23, 30, 0, 0), true},
      {Date(static_cast<u8>(newest), 1, 1, 0, 0, 0, 0), true},
      {Date(static_cast<u8>(newest + 1), 1, 1, 0, 0, 0, 0), false},
      {Date(124, 5, 6, 24, 0, 0, 0), false},
      {Date(124, 5, 6, 23, 60, 0, 0), false},
      {Date(124, 5, 6, 23, 0, 60, 0), false},
      {Date(124, 5, 32, 0, 0, 0, 0), false},
      {Date(124, 5, 31, 0, 0, 0, -48), true},
      {Date(124, 5, 31, 0, 0, 0, -49), false},
      {Date(124, 5, 31, 0, 0, 0, 52), true},
      {Date(124, 5, 31, 0, 0, 0, 53), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.date.IsPlausible(newest), c.plausible)
        << int(c.date.yearsSince1900) << " " << int(c.date.hour) << ":" << int(c.date.minute) << ":"
        << int(c.date.second) << " day " << int(c.date.day) << " offset " << int(c.date.gmtOffset);
  }
}

// A sector opening with a directory's own entry at sector, then its parent entry.
std::vector<u8> DirectorySector(u32 sector, u32 ownExtent, u8 hour, u8 second) {
  std::vector<u8> bytes(2048, 0);
  auto put = [&](size_t at, u32 extent, u8 id) {
    bytes[at] = 34;
    for (int i = 0; i < 4; ++i) {
      bytes[at + 2 + i] = static_cast<u8>(extent >> (8 * i));
      bytes[at + 9 - i] = static_cast<u8>(extent >> (8 * i));
      bytes[at + 10 + i] = static_cast<u8>(2048 >> (8 * i));
      bytes[at + 17 - i] = static_cast<u8>(2048 >> (8 * i));
    }
    const u8 date[7] = {124, 5, 6, hour, 30, second, 0};
    std::memcpy(&bytes[at + 18], date, 7);
    bytes[at + 25] = 2;
    bytes[at + 32] = 1;
    bytes[at + 33] = id;
  };
  put(0, ownExtent, 0);
  put(34, sector - 1, 1);
  (void)sector;
  return bytes;
}

TEST(IsoDirectorySieve, FindsDirectoryStartsBySelfReferenceAndDate) {
  const u32 newest = IsoNewestPlausibleYear();
  u32 size = 0;
  EXPECT_TRUE(IsoIsDirectoryStart(DirectorySector(300, 300, 23, 0), 300, newest, &size));
  EXPECT_EQ(size, 2048u);
  EXPECT_FALSE(IsoIsDirectoryStart(DirectorySector(300, 301, 23, 0), 300, newest, nullptr)) << "other extent";
  EXPECT_FALSE(IsoIsDirectoryStart(DirectorySector(300, 300, 24, 0), 300, newest, nullptr)) << "hour 24";
  EXPECT_FALSE(IsoIsDirectoryStart(DirectorySector(300, 300, 23, 60), 300, newest, nullptr)) << "second 60";
  // A sector number above 2^32 cannot match a 32-bit extent, even one that wraps to it.
  EXPECT_FALSE(IsoIsDirectoryStart(DirectorySector(300, 300, 1, 0), 300 + (u64{1} << 32), newest, nullptr));
  // A first record whose length is broken is never taken.
  auto broken = DirectorySector(300, 300, 1, 0);
  broken[0] = 20;
  EXPECT_FALSE(IsoIsDirectoryStart(broken, 300, newest, nullptr));
  std::vector<u8> zeros(2048, 0);
  EXPECT_FALSE(IsoIsDirectoryStart(zeros, 0, newest, nullptr));
}

TEST(IsoDirectorySieve, CountsOnlyRecordsThatEndWithinTheSector) {
  std::vector<u8> sector(2048, 0);
  EXPECT_EQ(IsoCountRecords(sector), 0u);
  sector[0] = 34;
  sector[34] = 34;
  EXPECT_EQ(IsoCountRecords(sector), 2u);
  // Fill the sector with records of 34 bytes: 60 of them end within 2048, the 61st
  // would end at 2074.
  for (size_t at = 0; at < 2048; at += 34) sector[at] = 34;
  EXPECT_EQ(IsoCountRecords(sector), 60u);
  sector[60 * 34] = 8;  // 2040 + 8 = 2048 ends exactly at the end
  EXPECT_EQ(IsoCountRecords(sector), 61u);
}

}  // namespace
