// The process-wide device list: one record per optical drive, in probe order. It owns
// the records and, through each record's volume field, their volume objects.
#pragma once

#include <vector>

#include "Kernel/Volume/DeviceRecord.h"

class KDeviceList {
 public:
  KDeviceList() = default;
  ~KDeviceList();
  KDeviceList(const KDeviceList&) = delete;
  KDeviceList& operator=(const KDeviceList&) = delete;

  // The process-wide list, made on first use; DestroyInstance deletes it (and every
  // volume in it). EngineObjects decides when.
  static KDeviceList& Instance();
  static void DestroyInstance();

  // Deletes every record's volume (which closes and destroys its device) and empties
  // the list.
  void Clear();

  std::vector<DeviceRecord>& Records() { return m_records; }
  const std::vector<DeviceRecord>& Records() const { return m_records; }

 private:
  std::vector<DeviceRecord> m_records;
};

// The record at index of the process-wide device list, or null; the lookup the
// file-system registry is given to find a volume's record.
const DeviceRecord* LookupDeviceListRecord(int index);
