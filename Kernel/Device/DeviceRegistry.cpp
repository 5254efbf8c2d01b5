#include "Kernel/Device/DeviceRegistry.h"

#include <algorithm>

#include "Kernel/Device/Device.h"

namespace {

// A plain pointer, never a static object with a destructor: the registry goes when
// DestroyInstance says, not when static destruction happens to reach this file.
KDeviceRegistry* g_pInstance = nullptr;

}  // namespace

KDeviceRegistry& KDeviceRegistry::Instance() {
  if (!g_pInstance) g_pInstance = new KDeviceRegistry;
  return *g_pInstance;
}

void KDeviceRegistry::DestroyInstance() {
  delete g_pInstance;
  g_pInstance = nullptr;
}

KDeviceRegistry::~KDeviceRegistry() {
  for (IDevice* device : m_devices) delete device;
  m_devices.clear();
}

void KDeviceRegistry::AddDevice(IDevice* device) { m_devices.push_back(device); }

int KDeviceRegistry::RemoveDevice(IDevice* device) {
  auto found = std::find(m_devices.begin(), m_devices.end(), device);
  if (!device || found == m_devices.end()) return 0;
  m_devices.erase(found);
  delete device;
  return 1;
}

bool KDeviceRegistry::Contains(const IDevice* device) const {
  return std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end();
}
