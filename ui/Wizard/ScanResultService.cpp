/*
 * Gives callers one access point for reading and loading saved scan results, backed by the
 * recovery context unless another service has been set. The choice is made anew on each
 * GetScanResultService call, so a replacement takes effect from the next call.
 */
#include "ui/Wizard/ScanResultService.h"

#include "Kernel/Base/CivilDate.h"
#include "ui/Context/RecoveryContext.h"

namespace {

// The program's own service: the recovery context's scan-result operations.
class ContextScanResultService : public IScanResultService {
 public:
  int ReadScanResultHeader(ScanResultEntry* entry) override {
    // Reading into locals leaves the entry untouched when the header cannot be read.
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

// Null stands for the program's own service. A service set here must outlive its use, as nothing
// here deletes it.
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
  // Seven of the eight stored fields are passed on; the day of the week plays no part.
  return calendar::FileTimeFromCivil(
      {time.year, time.month, time.day, time.hour, time.minute, time.second, time.milliseconds});
}
