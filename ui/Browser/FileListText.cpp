#include "ui/Browser/FileListText.h"

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeNode.h"

const char* FindTypeSuffix(const TreeNode* node) {
  if (!node || !node->node || !node->node->name) return nullptr;
  const char* dot = nullptr;
  for (const char* p = node->node->name; *p; ++p) {
    if (*p == '.') dot = p;
  }
  return dot ? dot + 1 : nullptr;
}

QString GetTypeText(const TreeNode* node) {
  const char* suffix = FindTypeSuffix(node);
  if (!suffix) return {};
  return QString::fromUtf8(suffix).toUpper();
}

bool SplitFileTime(u64 time, CalendarTime* out) {
  if (time >= (u64{1} << 63)) return false;
  const u64 seconds = time / 10000000u;
  const i64 days = static_cast<i64>(seconds / 86400u);
  const u64 secondOfDay = seconds % 86400u;
  // Days from 1601-01-01 to 0000-03-01 in the proleptic Gregorian calendar, so that the
  // leap day ends each counted year (the civil-from-days method).
  const i64 z = days + 584694;
  const i64 era = z / 146097;
  const i64 dayOfEra = z - era * 146097;
  const i64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const i64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const i64 monthIndex = (5 * dayOfYear + 2) / 153;
  out->day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  out->month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  out->year = yearOfEra + era * 400 + (out->month <= 2 ? 1 : 0);
  out->hour = static_cast<int>(secondOfDay / 3600);
  out->minute = static_cast<int>(secondOfDay / 60 % 60);
  out->second = static_cast<int>(secondOfDay % 60);
  return true;
}

QString FormatFileTime(u64 time) {
  CalendarTime parts{};
  if (time == 0 || !SplitFileTime(time, &parts)) return {};
  return QStringLiteral("%1-%2-%3 %4:%5:%6")
      .arg(parts.year)
      .arg(parts.month)
      .arg(parts.day)
      .arg(parts.hour)
      .arg(parts.minute)
      .arg(parts.second);
}
