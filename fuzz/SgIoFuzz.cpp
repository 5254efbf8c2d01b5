// The SG_IO transport's two halves without a drive: a request of any shape made into
// an sg_io_hdr, then that header completed as the kernel might hand it back (any
// SCSI, host and driver status, any residue, any count of sense bytes written). The
// request must come back saying no more was transferred than it asked for, with no
// sense bytes beyond the room it gave, and with either success or an I/O error.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Device/DeviceHandle.h"
#include "platform/Device/SgIoTranslation.h"
#include "platform/Win32Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  platform::PassThroughRequest request;
  const std::vector<uint8_t> cdb = input.ConsumeBytes<uint8_t>(16);
  if (!cdb.empty()) std::memcpy(request.cdb, cdb.data(), cdb.size());
  request.cdbLength = input.ConsumeIntegralInRange<uint8_t>(0, 20);
  request.direction = static_cast<platform::DataDirection>(input.ConsumeIntegralInRange<int>(0, 2));
  request.dataLength = input.ConsumeIntegralInRange<uint32_t>(0, 70000);
  std::vector<uint8_t> buffer(request.dataLength);
  if (input.ConsumeBool()) request.data = buffer.data();
  request.senseLength = input.ConsumeIntegralInRange<uint8_t>(0, platform::kMaxSenseLength + 2);
  request.timeoutSeconds = input.ConsumeIntegral<uint32_t>();
  std::memset(request.sense, 0xA5, sizeof(request.sense));

  uint8_t senseBuffer[platform::kMaxSenseLength];
  sg_io_hdr_t hdr;
  if (platform::BuildSgIoHeader(request, senseBuffer, &hdr) != platform::kErrorSuccess) return 0;
  if (hdr.dxfer_direction != SG_DXFER_NONE && (hdr.dxferp != request.data || hdr.dxfer_len > request.dataLength)) {
    std::abort();
  }
  if (hdr.mx_sb_len > platform::kMaxSenseLength || hdr.sbp != senseBuffer) std::abort();

  // What the kernel writes back.
  hdr.status = input.ConsumeIntegral<uint8_t>();
  hdr.masked_status = input.ConsumeIntegral<uint8_t>();
  hdr.host_status = input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint16_t>();
  hdr.driver_status = input.ConsumeBool() ? 0 : input.ConsumeIntegral<uint16_t>();
  hdr.resid = input.ConsumeIntegral<int>();
  hdr.sb_len_wr = input.ConsumeIntegral<uint8_t>();
  const std::vector<uint8_t> sense = input.ConsumeBytes<uint8_t>(sizeof(senseBuffer));
  if (!sense.empty()) std::memcpy(senseBuffer, sense.data(), sense.size());

  const int result = platform::CompleteSgIo(hdr, senseBuffer, request);
  if (result != platform::kErrorSuccess && result != platform::kErrorIoDevice) std::abort();
  if (request.dataTransferred > request.dataLength) std::abort();
  if (request.direction == platform::DataDirection::None && request.dataTransferred != 0) std::abort();
  for (size_t i = request.senseLength; i < sizeof(request.sense); ++i) {
    if (request.sense[i] != 0) std::abort();
  }
  return 0;
}
