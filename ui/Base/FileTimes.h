// Times as the engine keeps them (100 ns units since 1601-01-01, the FILETIME count)
// and as the widgets show them. The engine's times carry no zone: they are shown and
// entered as they are, without a conversion to or from local time.
#pragma once

#include <QDateTime>

#include "Kernel/Base/Types.h"

// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr u64 kFileTimeUnixEpoch = 116444736000000000ULL;

QDateTime FileTimeToDateTime(u64 fileTime);
// 0 for an invalid date or one before 1601.
u64 DateTimeToFileTime(const QDateTime& dateTime);
// The last 100 ns unit of the day holding fileTime (23:59:59.999, then the rest of
// that millisecond is not kept: 23:59:59.999 exactly, as a SYSTEMTIME holds it).
u64 EndOfDay(u64 fileTime);
