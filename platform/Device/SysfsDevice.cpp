/*
 * Derives a drive's bus type and SCSI address from a sysfs path, or the address from a packed
 * ioctl value. Both path readers split their input with Components, and both address readers
 * finish in MakeAddress.
 */
#include "platform/Device/SysfsDevice.h"

#include <vector>

#include "platform/Device/StorageDescriptor.h"

namespace platform {

namespace {

// At least one digit must follow the name: usb1 matches, while usb and usbhid do not.
bool IsNameWithNumber(std::string_view component, std::string_view name) {
  if (component.size() <= name.size() || component.substr(0, name.size()) != name) return false;
  for (char c : component.substr(name.size())) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The parts are views into path and stay valid only as long as its characters do. Empty parts are
// dropped, so /a//b/ gives a and b.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > i) parts.push_back(path.substr(i, slash - i));
    i = slash + 1;
  }
  return parts;
}

ScsiAddress MakeAddress(uint32_t host, uint32_t channel, uint32_t id, uint32_t lun) {
  ScsiAddress address;
  address.length = sizeof(ScsiAddress);
  address.portNumber = static_cast<uint8_t>(host);
  address.pathId = static_cast<uint8_t>(channel);
  address.targetId = static_cast<uint8_t>(id);
  address.lun = static_cast<uint8_t>(lun);
  return address;
}

}  // namespace

uint32_t BusTypeFromSysfsPath(std::string_view devicePath) {
  std::vector<std::string_view> parts = Components(devicePath);
  // The whole path is searched for USB before ATA, so a path with both ata2 and usb1 counts as USB
  // in either order.
  for (std::string_view part : parts) {
    if (IsNameWithNumber(part, "usb")) return kBusTypeUsb;
  }
  for (std::string_view part : parts) {
    if (IsNameWithNumber(part, "ata")) return kBusTypeAta;
  }
  return kBusTypeScsi;
}

std::optional<ScsiAddress> ScsiAddressFromSysfsName(std::string_view devicePath) {
  std::vector<std::string_view> parts = Components(devicePath);
  if (parts.empty()) return std::nullopt;
  std::string_view name = parts.back();
  uint32_t values[4] = {};
  size_t field = 0;
  size_t digits = 0;
  for (char c : name) {
    if (c == ':') {
      if (digits == 0 || ++field >= 4) return std::nullopt;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      values[field] = values[field] * 10 + static_cast<uint32_t>(c - '0');
      // Checked after each digit, so the value cannot overflow; 256 is refused for its value and
      // 0001 for its length.
      if (++digits > 3 || values[field] > 255) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Refuses 1:0:0, which stops at field 2, and a trailing colon as in 1:0:0:, which leaves the
  // last field without digits.
  if (field != 3 || digits == 0) return std::nullopt;
  return MakeAddress(values[0], values[1], values[2], values[3]);
}

ScsiAddress ScsiAddressFromIdLun(uint32_t packed) {
  // For example, 0x02010305 is host 2, channel 1, id 5, LUN 3; the id sits below the LUN, so the
  // shifts do not follow the argument order.
  return MakeAddress((packed >> 24) & 0xFF, (packed >> 16) & 0xFF, packed & 0xFF, (packed >> 8) & 0xFF);
}

}  // namespace platform
