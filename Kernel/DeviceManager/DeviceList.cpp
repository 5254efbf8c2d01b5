#include "Kernel/DeviceManager/DeviceList.h"

#include "Kernel/Base/EngineObjects.h"
#include "Kernel/Volume/VolumeIO.h"

KDeviceList::~KDeviceList() { Clear(); }

void KDeviceList::Clear() {
  for (DeviceRecord& record : m_records) {
    delete record.volume;
    record.volume = nullptr;
  }
  m_records.clear();
}

const DeviceRecord* LookupDeviceListRecord(int index) {
  const auto& records = EngineObjects::DeviceList().Records();
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return nullptr;
  return &records[static_cast<size_t>(index)];
}
