// What the Load Scan Result page needs of the saved scan results: a header read for the
// list and the load itself. The page goes through this small service so that tests can
// stand in for the files; the program's own service calls the recovery context.
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "ui/Context/ScanResultRecords.h"

// The save time of a result as the file holds it: eight 16-bit fields, local time.
using ScanSavedTime = scanresult::SystemTime;

// One saved result as listed.
struct ScanResultEntry {
  std::string path;
  std::string deviceName;
  ScanSavedTime savedAt;
  i32 deviceType = 0;
  i32 volumeType = 0;
};

class IScanResultService {
 public:
  virtual ~IScanResultService() = default;
  // Fills entry's name, time and types from the header of the file at entry->path:
  // 1, or 0 when it is not a readable scan result.
  virtual int ReadScanResultHeader(ScanResultEntry* entry) = 0;
  // Loads the result into the recovery context: 1 loaded, 0 not.
  virtual int LoadScanResult(const std::string& path) = 0;
};

// The service in use: the one set, else the program's own.
IScanResultService& GetScanResultService();
// Puts service in place (not owned); null brings back the program's own. Returns the
// one that was in place (null for the program's own).
IScanResultService* SetScanResultService(IScanResultService* service);

// The time as 100 ns units since 1601-01-01 (no time-zone change), for ordering; 0 for
// a date that does not exist.
u64 ScanSavedTimeToFileTime(const ScanSavedTime& time);
