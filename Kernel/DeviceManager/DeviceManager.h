// Finds the optical drives and keeps them in the process-wide device list, one record
// and one volume per drive. Every manager object works on the same list.
#pragma once

#include "Kernel/Progress/Progress.h"
#include "Kernel/Volume/DeviceRecord.h"

class IDevice;
class IVolumeIO;
class KDeviceList;

class KDeviceManager : public KProgressClient {
 public:
  static constexpr int kProbedDeviceNumbers = 10;

  int GetDeviceCount();
  // Null when index is not below the count.
  DeviceRecord* GetDeviceRecord(int index);
  IVolumeIO* GetVolume(int index);

  // Appends one record describing an open device: 0, or 1627 when its type cannot be had.
  int AddDevice(IDevice* device, KDeviceList* list);

  // Rebuilds the list: probes device numbers 0 to 9, gives the records their drive
  // letters and opens a volume over each. Indexes, records and volumes taken before
  // are stale afterwards.
  void RefreshDevices();

 private:
  void AssignDriveLetters(KDeviceList& list);
};
