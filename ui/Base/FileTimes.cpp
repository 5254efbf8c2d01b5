/*
 * Converts between FILETIME counts and QDateTime by way of milliseconds, so anything finer than a
 * millisecond is dropped.
 */
#include "ui/Base/FileTimes.h"

QDateTime FileTimeToDateTime(u64 fileTime) {
  const qint64 sinceUnixMs =
      static_cast<qint64>(fileTime / 10000) - static_cast<qint64>(kFileTimeUnixEpoch / 10000);
  return QDateTime::fromMSecsSinceEpoch(sinceUnixMs, Qt::UTC);
}

u64 DateTimeToFileTime(const QDateTime& dateTime) {
  if (!dateTime.isValid()) return 0;
  // The date and clock time are taken as they stand and relabelled UTC: 14:30 in another zone
  // gives the count for 14:30.
  const QDateTime utc(dateTime.date(), dateTime.time(), Qt::UTC);
  const qint64 sinceUnixMs = utc.toMSecsSinceEpoch();
  const qint64 sinceFileEpochMs = sinceUnixMs + static_cast<qint64>(kFileTimeUnixEpoch / 10000);
  return sinceFileEpochMs < 0 ? 0 : static_cast<u64>(sinceFileEpochMs) * 10000;
}

u64 EndOfDay(u64 fileTime) {
  const QDateTime day = FileTimeToDateTime(fileTime);
  return DateTimeToFileTime(QDateTime(day.date(), QTime(23, 59, 59, 999), Qt::UTC));
}
