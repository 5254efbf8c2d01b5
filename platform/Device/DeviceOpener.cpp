/*
 * Turns a device path into an open drive handle. The path is parsed to a drive number, which goes
 * to the test opener if one is installed, and otherwise to the emulated drive or the SG_IO device.
 */
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/Device/DeviceHandle.h"
#include "platform/Device/Emulated/EmulatedDrive.h"
#include "platform/Device/SgIoDevice.h"
#include "platform/Win32Error.h"

namespace platform {

namespace {

constexpr char kDevicePrefix[] = "\\\\.\\";  // \\.\ as the engine writes it
constexpr char kDeviceName[] = "CDROM";
// The largest accepted number is 999999999, below the 32-bit int limit of 2147483647.
constexpr size_t kMaxNumberDigits = 9;     // stays inside int

DeviceOpener& TestOpener() {
  static DeviceOpener opener;
  return opener;
}

// Drive n is emulated when ORVANE_CDROMn is set; its value names the image.
int OpenRealOrEmulated(int number, std::unique_ptr<IDeviceHandle>* out) {
  std::string variable = "ORVANE_CDROM" + std::to_string(number);
  // A variable set to an empty string still selects the emulated drive.
  if (const char* image = std::getenv(variable.c_str())) {
    return emulated::OpenEmulatedDrive(number, image, out);
  }
  return OpenSgIoDevice(number, out);
}

bool SameLetter(char c, char upper) { return c == upper || c == upper - 'A' + 'a'; }

}  // namespace

int DeviceNumberFromPath(const std::string& devicePath) {
  const std::string prefix = kDevicePrefix;
  const std::string name = kDeviceName;
  if (devicePath.compare(0, prefix.size(), prefix) != 0) return -1;
  size_t at = prefix.size();
  if (devicePath.size() < at + name.size()) return -1;
  for (size_t i = 0; i < name.size(); ++i) {
    if (!SameLetter(devicePath[at + i], name[i])) return -1;  // device names ignore case
  }
  std::string digits = devicePath.substr(at + name.size());
  if (digits.empty() || digits.size() > kMaxNumberDigits) return -1;
  // Gives each drive a single spelling: CDROM0 is drive 0, while CDROM00 and CDROM01 yield -1.
  if (digits.size() > 1 && digits[0] == '0') return -1;
  int number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    number = number * 10 + (c - '0');
  }
  return number;
}

int OpenDevice(const std::string& devicePath, std::unique_ptr<IDeviceHandle>* out) {
  if (out == nullptr) return kErrorInvalidParameter;
  // Releases any handle the caller passed in, so a path that fails to parse leaves null behind.
  out->reset();
  int number = DeviceNumberFromPath(devicePath);
  if (number < 0) return kErrorFileNotFound;
  const DeviceOpener& opener = TestOpener();
  int result = opener ? opener(number, out) : OpenRealOrEmulated(number, out);
  // An opener that claims success without a handle becomes an error, so callers may use the handle
  // whenever the result is 0.
  if (result == kErrorSuccess && !*out) return kErrorFunctionFailed;
  return result;
}

void SetDeviceOpenerForTesting(DeviceOpener opener) { TestOpener() = std::move(opener); }

}  // namespace platform
