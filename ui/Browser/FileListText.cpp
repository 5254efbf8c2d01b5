/*
 * Derives display texts from a node's raw name and time stamp; FormatFileTime relies on
 * SplitFileTime for the calendar fields and shows nothing when that refuses the count.
 */
#include "ui/Browser/FileListText.h"

#include "Kernel/Base/CivilDate.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeNode.h"

const char* FindTypeSuffix(const TreeNode* node) {
  if (!node || !node->node || !node->node->name) return nullptr;
  // The last dot wins: a.tar.gz gives gz. A name ending in a dot gives a pointer to its
  // terminator, not null.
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
  // A time of 864000000000 gives 86400 seconds, so day 1 and second 0, shown as 1601-1-2 0:0:0.
  const u64 seconds = time / 10000000u;
  const i64 days = static_cast<i64>(seconds / 86400u);
  const u64 secondOfDay = seconds % 86400u;
  const calendar::CivilDate date = calendar::CivilFromDays(days - calendar::kDaysFrom1601To1970);
  out->year = date.year;
  out->month = date.month;
  out->day = date.day;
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
