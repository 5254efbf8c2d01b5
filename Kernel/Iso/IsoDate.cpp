#include "Kernel/Iso/IsoDate.h"

#include <ctime>

#include "Kernel/Base/CivilDate.h"
#include "Kernel/Iso/IsoConstants.h"

namespace {

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr i64 kUnixEpochAsFileTime = 116444736000000000LL;
constexpr i64 kUnitsPerSecond = 10000000LL;

}  // namespace

IsoRecordingDate IsoRecordingDate::FromBytes(std::span<const u8> bytes) {
  IsoRecordingDate date;
  if (bytes.size() < 7) return date;
  date.yearsSince1900 = bytes[0];
  date.month = bytes[1];
  date.day = bytes[2];
  date.hour = bytes[3];
  date.minute = bytes[4];
  date.second = bytes[5];
  date.gmtOffset = static_cast<i8>(bytes[6]);
  return date;
}

bool IsoRecordingDate::IsPlausible(u32 maxYearsSince1900) const {
  return second < 60 && minute < 60 && hour <= 23 && day < 32 && yearsSince1900 <= maxYearsSince1900 &&
         gmtOffset >= iso::kMinGmtOffset && gmtOffset <= iso::kMaxGmtOffset;
}

u64 IsoDateToFileTime(const IsoRecordingDate& date) {
  const i64 year = 1900 + date.yearsSince1900;
  if (date.month < 1 || date.month > 12) return 0;
  if (date.day < 1 || date.day > calendar::DaysInMonth(year, date.month)) return 0;
  if (date.hour > 23 || date.minute > 59 || date.second > 59) return 0;

  i64 seconds = calendar::DaysFromCivil(year, date.month, date.day) * 86400 + date.hour * 3600 +
                date.minute * 60 + date.second;
  seconds -= static_cast<i64>(date.gmtOffset) * 15 * 60;

  // UTC to local time at that moment.
  const time_t utc = static_cast<time_t>(seconds);
  struct tm local{};
  if (localtime_r(&utc, &local)) seconds += local.tm_gmtoff;

  const i64 units = seconds * kUnitsPerSecond + kUnixEpochAsFileTime;
  return units > 0 ? static_cast<u64>(units) : 0;
}

u32 IsoNewestPlausibleYear() {
  const time_t now = std::time(nullptr);
  struct tm utc{};
  u32 newest = 120;
  if (gmtime_r(&now, &utc) && utc.tm_year + 1 > static_cast<int>(newest)) newest = static_cast<u32>(utc.tm_year + 1);
  return newest;
}
