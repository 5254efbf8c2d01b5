/*
 * Estimates the seconds left from the average pace so far and words them for display.
 */
#include "ui/Scan/RemainingTime.h"

#include <cmath>
#include <limits>

#include "ui/Strings/ProgramStrings.h"
#include "ui/Strings/StringIds.h"

namespace scantime {

u32 RemainingSeconds(u64 elapsedSeconds, u64 position, u64 total) {
  if (position > total) return 0;
  // 60 seconds at sector 99 of 299 give 60 / 100 * 201 = 120.6, cut to 120. The + 1 keeps position
  // 0 from dividing by zero.
  const long double remaining = static_cast<long double>(elapsedSeconds) / (static_cast<long double>(position) + 1) *
                                (static_cast<long double>(total - position) + 1);
  constexpr long double kTop = std::numeric_limits<u32>::max();
  if (!(remaining > 0)) return 0;
  if (remaining >= kTop) return std::numeric_limits<u32>::max();
  return static_cast<u32>(remaining);
}

QString FormatRemainingTime(u32 seconds) {
  if (seconds == 0) return QString();
  const int hours = static_cast<int>(seconds / 3600);
  // 3725 seconds give 1 hour and, from the 125 left over, 2 minutes.
  const int minutes = static_cast<int>(seconds % 3600 / 60);
  if (hours > 0) return QString::asprintf(LoadProgramString(kIdsHoursMinutes), hours, minutes);
  if (minutes > 0) return QString::asprintf(LoadProgramString(kIdsAboutMinutes), minutes);
  return UiString(kIdsLessThanMinute);
}

}  // namespace scantime
