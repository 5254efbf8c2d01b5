/*
 * Reads a directory record's seven date bytes, tests them for plausibility and turns them into a
 * local file time. The plausibility test takes its year limit from the caller, so a whole scan can
 * work with one limit.
 */
#include "Kernel/Iso/IsoDate.h"

#include <ctime>

#include "Kernel/Base/CivilDate.h"
#include "Kernel/Iso/IsoConstants.h"

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr i64 kUnixEpochSeconds = calendar::kDaysFrom1601To1970 * 86400;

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

// Works in Unix seconds between two conversions, because localtime_r needs them to find the local
// offset at that date.
u64 IsoDateToFileTime(const IsoRecordingDate& date) {
  const u64 recorded = calendar::FileTimeFromCivil(
      {1900 + date.yearsSince1900, date.month, date.day, date.hour, date.minute, date.second, 0});
  if (recorded == 0) return 0;
  // The recorded time is local to its writer, gmtOffset quarter hours east of UTC.
  i64 seconds = static_cast<i64>(recorded / calendar::kFileTimeUnitsPerSecond) - kUnixEpochSeconds;
  // An offset of 4 means one hour east, so 4 * 15 * 60 = 3600 seconds come off to reach UTC.
  seconds -= static_cast<i64>(date.gmtOffset) * 15 * 60;

  // UTC to local time at that moment.
  const time_t utc = static_cast<time_t>(seconds);
  struct tm local{};
  if (localtime_r(&utc, &local)) seconds += local.tm_gmtoff;

  const i64 units = (seconds + kUnixEpochSeconds) * static_cast<i64>(calendar::kFileTimeUnitsPerSecond);
  return units > 0 ? static_cast<u64>(units) : 0;
}

u32 IsoNewestPlausibleYear() {
  const time_t now = std::time(nullptr);
  struct tm utc{};
  // The floor of 120 (the year 2020) holds when the computer's clock is unset or gmtime_r fails.
  u32 newest = 120;
  if (gmtime_r(&now, &utc) && utc.tm_year + 1 > static_cast<int>(newest)) newest = static_cast<u32>(utc.tm_year + 1);
  return newest;
}
