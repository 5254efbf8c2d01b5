// The 7-byte recording date of a directory record and its conversion to a file time
// (100 ns units since 1601).
#pragma once

#include <span>

#include "Kernel/Base/Types.h"

struct IsoRecordingDate {
  u8 yearsSince1900 = 0;
  u8 month = 0;
  u8 day = 0;
  u8 hour = 0;
  u8 minute = 0;
  u8 second = 0;
  i8 gmtOffset = 0;  // 15-minute steps, signed

  // Takes the 7 bytes at the start of bytes (which must hold at least 7).
  static IsoRecordingDate FromBytes(std::span<const u8> bytes);

  // The Full Scan's test for a plausible date: every field within its range, the year
  // at most maxYearsSince1900.
  bool IsPlausible(u32 maxYearsSince1900) const;
};

// The file time of the date in the computer's local time: the fields read as a time at
// the given GMT offset, turned into UTC, then into local time. A date that is not a
// real calendar time gives 0.
u64 IsoDateToFileTime(const IsoRecordingDate& date);

// The newest year the Full Scan accepts, as years since 1900: the current year plus
// one (a disc's clock may run ahead), never below 1900 + 120.
u32 IsoNewestPlausibleYear();
