#include "ui/Wizard/ScanResultService.h"

#include "Kernel/Base/CivilDate.h"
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
    entry->savedAt = time;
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

}  // namespace

IScanResultService& GetScanResultService() { return g_pService ? *g_pService : OwnService(); }

IScanResultService* SetScanResultService(IScanResultService* service) {
  IScanResultService* previous = g_pService;
  g_pService = service;
  return previous;
}

u64 ScanSavedTimeToFileTime(const ScanSavedTime& time) {
  if (time.year < 1601 || time.year > 30827 || time.month < 1 || time.month > 12) return 0;
  if (time.day < 1 || time.day > calendar::DaysInMonth(time.year, time.month) || time.hour > 23 ||
      time.minute > 59 || time.second > 59 || time.milliseconds > 999) {
    return 0;
  }
  const i64 days = calendar::DaysFromCivil(time.year, time.month, time.day) + calendar::kDaysFrom1601To1970;
  const i64 seconds = days * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
  return static_cast<u64>(seconds) * 10000000ULL + static_cast<u64>(time.milliseconds) * 10000ULL;
}
