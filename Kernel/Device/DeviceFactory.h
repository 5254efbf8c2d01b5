// Devices are made and destroyed only here, so that every one of them is listed in
// the process-wide device registry. Stateless: make one on the stack where needed.
#pragma once

class IDevice;

class KDeviceFactory {
 public:
  // A closed optical device, or null when memory runs out.
  IDevice* CreateDevice();
  // Deletes a registered device: 1, or 0 when it is not registered (null included).
  int DestroyDevice(IDevice* device);
};
