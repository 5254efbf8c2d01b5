// SCSI status values and the MMC operation codes the device layer knows by name.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint8_t kScsiStatusGood = 0x00;
constexpr uint8_t kScsiStatusCheckCondition = 0x02;

constexpr uint8_t kOpTestUnitReady = 0x00;
constexpr uint8_t kOpInquiry = 0x12;
constexpr uint8_t kOpReadCapacity = 0x25;
constexpr uint8_t kOpRead10 = 0x28;
constexpr uint8_t kOpReadToc = 0x43;
constexpr uint8_t kOpReadTrackInformation = 0x52;
constexpr uint8_t kOpReadCd = 0xBE;

}  // namespace platform
