// Fixed-format sense data (response code 0x70) as a drive returns it after CHECK
// CONDITION: sense key in byte 2, additional length 10 in byte 7, additional sense
// code in byte 12 and its qualifier in byte 13; 18 bytes in all.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Device/DeviceHandle.h"

namespace platform::emulated {

struct SenseCode {
  uint8_t key;
  uint8_t asc;
  uint8_t ascq;
};

constexpr SenseCode kSenseNoMedium{0x02, 0x3A, 0x00};
constexpr SenseCode kSenseUnrecoveredRead{0x03, 0x11, 0x00};
constexpr SenseCode kSenseInvalidOpcode{0x05, 0x20, 0x00};
constexpr SenseCode kSenseLbaOutOfRange{0x05, 0x21, 0x00};
constexpr SenseCode kSenseInvalidField{0x05, 0x24, 0x00};
constexpr SenseCode kSenseIllegalModeForTrack{0x05, 0x64, 0x00};

constexpr size_t kFixedSenseLength = 18;

void FillFixedSense(SenseCode code, uint8_t out[kFixedSenseLength]);

// Ends a command with CHECK CONDITION: status 0x02 and as much of the sense data as the
// request asked for (its senseLength, at most kMaxSenseLength).
void SetCheckCondition(PassThroughRequest& request, SenseCode code);

}  // namespace platform::emulated
