/*
 * Builds 18-byte fixed-format sense data and ends an emulated command by storing it in the request
 * with a CHECK CONDITION status.
 */
#include "platform/Device/Emulated/MmcSense.h"

#include <algorithm>
#include <cstring>

#include "platform/Device/ScsiCodes.h"

namespace platform::emulated {

void FillFixedSense(SenseCode code, uint8_t out[kFixedSenseLength]) {
  std::memset(out, 0, kFixedSenseLength);
  out[0] = 0x70;
  out[2] = code.key;
  out[7] = kFixedSenseLength - 8;
  out[12] = code.asc;
  out[13] = code.ascq;
}

void SetCheckCondition(PassThroughRequest& request, SenseCode code) {
  uint8_t sense[kFixedSenseLength];
  FillFixedSense(code, sense);
  request.scsiStatus = kScsiStatusCheckCondition;
  // The copy below may be shorter than the field: a senseLength of 4 keeps the key in byte 2 and
  // leaves byte 12 zero.
  std::memset(request.sense, 0, sizeof(request.sense));
  size_t wanted = std::min<size_t>(request.senseLength, kMaxSenseLength);
  std::memcpy(request.sense, sense, std::min(wanted, kFixedSenseLength));
}

}  // namespace platform::emulated
