// Sends command blocks to a device handle the way the engine does, for tests.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <tuple>
#include <vector>

#include "platform/Device/DeviceHandle.h"

namespace devicetest {

// Builds SCSI command blocks, passes them to a device handle and gathers the outcome in one value
// that tests can compare. The named commands lay out their block and choose a buffer size, then go
// through Send, which fills a pass-through request and copies the result, status, data and sense
// data out of it. Nothing is checked here: a failed command comes back as an ordinary answer, and
// the calling test judges it.
struct CommandAnswer {
  int result = -1;         // PassThrough's return
  uint8_t status = 0xFF;   // SCSI status
  std::vector<uint8_t> data;  // the bytes transferred
  std::array<uint8_t, platform::kMaxSenseLength> sense{};

  // Sense key, additional sense code and qualifier.
  std::tuple<int, int, int> Sense() const { return {sense[2], sense[12], sense[13]}; }
};

using SenseTriple = std::tuple<int, int, int>;
inline const SenseTriple kNoSense{0, 0, 0};
inline const SenseTriple kLbaOutOfRange{5, 0x21, 0};
inline const SenseTriple kIllegalModeForTrack{5, 0x64, 0};
inline const SenseTriple kUnrecoveredRead{3, 0x11, 0};
inline const SenseTriple kNoMedium{2, 0x3A, 0};
inline const SenseTriple kInvalidOpcode{5, 0x20, 0};
inline const SenseTriple kInvalidField{5, 0x24, 0};

// cdb must fit the request's command array, as its length is not checked. The sense length of 18
// covers the whole of the fixed-format sense data.
inline CommandAnswer Send(platform::IDeviceHandle& device, std::initializer_list<uint8_t> cdb,
                          uint32_t dataLength, uint8_t senseLength = 18) {
  platform::PassThroughRequest request;
  uint8_t i = 0;
  for (uint8_t b : cdb) request.cdb[i++] = b;
  request.cdbLength = i;
  request.direction = platform::DataDirection::In;
  // The filler makes bytes that are counted as transferred but were not written stand out in a
  // comparison.
  std::vector<uint8_t> buffer(dataLength, 0xEE);
  request.data = buffer.empty() ? nullptr : buffer.data();
  request.dataLength = dataLength;
  request.senseLength = senseLength;
  CommandAnswer answer;
  answer.result = device.PassThrough(request);
  answer.status = request.scsiStatus;
  // Shrinks the buffer to what was transferred; the minimum keeps a count that is too large from
  // growing it with zeros.
  buffer.resize(std::min<size_t>(request.dataTransferred, buffer.size()));
  answer.data = std::move(buffer);
  std::copy(std::begin(request.sense), std::end(request.sense), answer.sense.begin());
  return answer;
}

// Picks one byte of a value for the big-endian fields: B(0x01020304, 16) is 0x02.
inline uint8_t B(uint32_t value, int shift) { return static_cast<uint8_t>(value >> shift); }

inline CommandAnswer Read10(platform::IDeviceHandle& d, uint32_t lba, uint16_t count) {
  return Send(d, {0x28, 0, B(lba, 24), B(lba, 16), B(lba, 8), B(lba, 0), 0, B(count, 8), B(count, 0), 0},
              count * 2048u);
}

inline CommandAnswer ReadCd(platform::IDeviceHandle& d, uint32_t lba, uint16_t count,
                            uint8_t fields = 0xF8, uint8_t expectedType = 0) {
  // The expected type sits in bits 2 to 4 of byte 1, so type 2 is sent as 8.
  return Send(d,
              {0xBE, static_cast<uint8_t>(expectedType << 2), B(lba, 24), B(lba, 16), B(lba, 8), B(lba, 0),
               0, B(count, 8), B(count, 0), fields, 0, 0},
              count * 2352u);
}

// READ TOC format 0 in LBA form from track 0, as the engine sends it.
inline CommandAnswer ReadToc(platform::IDeviceHandle& d, uint16_t allocation = 804, bool msf = false,
                             uint8_t startTrack = 0) {
  // The buffer stays at 804 bytes whatever the allocation, so a shorter reply was cut by the
  // device and not by the buffer.
  return Send(d, {0x43, static_cast<uint8_t>(msf ? 2 : 0), 0, 0, 0, 0, startTrack, B(allocation, 8),
                  B(allocation, 0), 0},
              804);
}

inline CommandAnswer ReadTrackInformation(platform::IDeviceHandle& d, uint32_t track,
                                          uint16_t allocation = 296) {
  return Send(d, {0x52, 1, B(track, 24), B(track, 16), B(track, 8), B(track, 0), 0, B(allocation, 8),
                  B(allocation, 0), 0},
              296);
}

inline CommandAnswer ReadCapacity(platform::IDeviceHandle& d) {
  // 14 sense bytes are just enough for Sense(), which reads up to byte 13.
  return Send(d, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 84, 14);
}

// Needs four bytes from at onwards, so check the size of the data first.
inline uint32_t Be32(const std::vector<uint8_t>& bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

}  // namespace devicetest
