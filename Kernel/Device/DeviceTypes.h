// Device-type codes as devices and the device list report them.
#pragma once

constexpr int kDeviceTypeOptical = 4;
