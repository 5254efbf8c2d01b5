// INTERIM: the platform's device opener is not in this branch yet. This gives the
// kernel tests the three entry points they need, over the testing opener only. Delete
// this file once platform/Device provides OpenDevice and SetDeviceOpenerForTesting.
#include <utility>

#include "platform/Device/DeviceHandle.h"

namespace platform {

namespace {
DeviceOpener& Opener() {
  static DeviceOpener opener;
  return opener;
}
}  // namespace

int DeviceNumberFromPath(const std::string& devicePath) {
  const std::string prefix = "\\\\.\\CDROM";
  if (devicePath.compare(0, prefix.size(), prefix) != 0 || devicePath.size() == prefix.size()) return -1;
  int number = 0;
  for (size_t i = prefix.size(); i < devicePath.size(); ++i) {
    char c = devicePath[i];
    if (c < '0' || c > '9' || number > 100000) return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

int OpenDevice(const std::string& devicePath, std::unique_ptr<IDeviceHandle>* out) {
  int number = DeviceNumberFromPath(devicePath);
  if (number < 0 || !Opener()) return 2;
  return Opener()(number, out);
}

void SetDeviceOpenerForTesting(DeviceOpener opener) { Opener() = std::move(opener); }

}  // namespace platform
