#include "Kernel/DeviceManager/DeviceList.h"

#include "Kernel/Volume/VolumeIO.h"

KDeviceList::~KDeviceList() { Clear(); }

void KDeviceList::Clear() {
  for (DeviceRecord& record : m_records) {
    delete record.volume;
    record.volume = nullptr;
  }
  m_records.clear();
}
