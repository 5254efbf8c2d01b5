#include "ui/Wizard/ScanResultService.h"

#include "ui/Context/RecoveryContext.h"

namespace {

// The program's own service: the recovery context's scan-result operations.
class ContextScanResultService : public IScanResultService {
 public:
  int ReadScanResultHeader(ScanResultEntry* entry) override {
    scanresult::SystemTime time;
    std::string name;
    int deviceType = 0;
    int volumeType = 0;
    if (!GetRecoveryContext().ReadScanResultHeader(entry->path, &time, &name, &deviceType, &volumeType)) return 0;
    entry->deviceName = name;
    entry->savedAt = ScanSavedTime{time.year,   time.month,  time.dayOfWeek, time.day,
                                   time.hour,   time.minute, time.second,    time.milliseconds};
    entry->deviceType = deviceType;
    entry->volumeType = volumeType;
    return 1;
  }
  int LoadScanResult(const std::string& path) override { return GetRecoveryContext().LoadScanResult(path); }
};

IScanResultService* g_pService = nullptr;

ContextScanResultService& OwnService() {
  static ContextScanResultService service;
  return service;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days from 1601-01-01 to the first day of year.
i64 DaysBeforeYear(i64 year) {
  const i64 y = year - 1601;
  return y * 365 + y / 4 - y / 100 + y / 400;
}

}  // namespace

IScanResultService& GetScanResultService() { return g_pService ? *g_pService : OwnService(); }

IScanResultService* SetScanResultService(IScanResultService* service) {
  IScanResultService* previous = g_pService;
  g_pService = service;
  return previous;
}

u64 ScanSavedTimeToFileTime(const ScanSavedTime& time) {
  static constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12) return 0;
  const int monthDays = kDaysInMonth[time.month - 1] + (time.month == 2 && IsLeapYear(time.year) ? 1 : 0);
  if (time.day < 1 || time.day > monthDays || time.hour > 23 || time.minute > 59 || time.second > 59 ||
      time.milliseconds > 999) {
    return 0;
  }
  i64 days = DaysBeforeYear(time.year);
  for (int month = 1; month < time.month; ++month) {
    days += kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(time.year) ? 1 : 0);
  }
  days += time.day - 1;
  const i64 seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
  return static_cast<u64>(seconds) * 10000000ULL + static_cast<u64>(time.milliseconds) * 10000ULL;
}
