// What sysfs and the SCSI ioctls tell about where a drive sits, in pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/Device/DeviceHandle.h"

namespace platform {

// Bus type of a drive from the resolved path of /sys/block/srN/device: a "usbN"
// component means USB (7), an "ataN" component ATA (3), anything else SCSI (1).
uint32_t BusTypeFromSysfsPath(std::string_view devicePath);

// The SCSI address named by the last component of that path, "host:channel:id:lun"
// (each a decimal that must fit in 8 bits); nullopt when it is not one.
std::optional<ScsiAddress> ScsiAddressFromSysfsName(std::string_view devicePath);

// The SCSI address packed by SCSI_IOCTL_GET_IDLUN: id in bits 0-7, LUN in 8-15,
// channel in 16-23, host in 24-31.
ScsiAddress ScsiAddressFromIdLun(uint32_t packed);

}  // namespace platform
