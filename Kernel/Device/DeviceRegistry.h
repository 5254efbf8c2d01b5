// The process-wide list of every device made by KDeviceFactory, in creation order.
// Its destructor deletes the devices still listed.
#pragma once

#include <vector>

class IDevice;

class KDeviceRegistry {
 public:
  KDeviceRegistry() = default;
  ~KDeviceRegistry();
  KDeviceRegistry(const KDeviceRegistry&) = delete;
  KDeviceRegistry& operator=(const KDeviceRegistry&) = delete;

  // The process-wide registry, made on first use; DestroyInstance deletes it (and
  // every device still registered). EngineObjects decides when.
  static KDeviceRegistry& Instance();
  static void DestroyInstance();

  void AddDevice(IDevice* device);
  // Deletes the first entry equal to device and removes it: 1, or 0 when not listed.
  int RemoveDevice(IDevice* device);
  int GetCount() const { return static_cast<int>(m_devices.size()); }
  bool Contains(const IDevice* device) const;

 private:
  std::vector<IDevice*> m_devices;
};
