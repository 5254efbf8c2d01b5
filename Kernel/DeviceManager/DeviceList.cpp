/*
 * Keeps the single device list and frees the volumes its records point to. Both destruction and an
 * explicit Clear go through the same loop, since the records hold plain pointers.
 */
#include "Kernel/DeviceManager/DeviceList.h"

#include "Kernel/Volume/VolumeIO.h"

namespace {

// A plain pointer: the list goes when DestroyInstance says, not at static
// destruction.
KDeviceList* g_pInstance = nullptr;

}  // namespace

KDeviceList& KDeviceList::Instance() {
  if (!g_pInstance) g_pInstance = new KDeviceList;
  return *g_pInstance;
}

void KDeviceList::DestroyInstance() {
  delete g_pInstance;
  // Reset so that a later Instance() makes a new, empty list instead of returning the deleted one.
  g_pInstance = nullptr;
}

KDeviceList::~KDeviceList() { Clear(); }

void KDeviceList::Clear() {
  for (DeviceRecord& record : m_records) {
    delete record.volume;
    record.volume = nullptr;
  }
  m_records.clear();
}

const DeviceRecord* LookupDeviceListRecord(int index) {
  const auto& records = KDeviceList::Instance().Records();
  if (index < 0 || static_cast<size_t>(index) >= records.size()) return nullptr;
  return &records[static_cast<size_t>(index)];
}
