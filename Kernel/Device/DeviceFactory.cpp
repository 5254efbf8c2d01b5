/*
 * Pairs device creation with registration: the registry owns each device from then on and does the
 * deleting, so callers must hand devices back here, not delete them.
 */
#include "Kernel/Device/DeviceFactory.h"

#include <new>

#include "Kernel/Base/Trace.h"
#include "Kernel/Device/CdRomDevice.h"
#include "Kernel/Device/DeviceRegistry.h"

IDevice* KDeviceFactory::CreateDevice() {
  IDevice* device = new (std::nothrow) KCdRomDevice;
  if (!device) return nullptr;
  KDeviceRegistry::Instance().AddDevice(device);
  return device;
}

int KDeviceFactory::DestroyDevice(IDevice* device) {
  TracePrint("%s:%p\n", "DestroyDevice", static_cast<void*>(device));
  return KDeviceRegistry::Instance().RemoveDevice(device);
}
