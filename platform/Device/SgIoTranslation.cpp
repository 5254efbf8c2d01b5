/*
 * Translates a request into an SG_IO header and the finished header back into the request. The
 * header borrows the request's command block and data as well as the caller's sense buffer, so all
 * of them must stay in place between BuildSgIoHeader and CompleteSgIo.
 */
#include "platform/Device/SgIoTranslation.h"

#include <algorithm>
#include <cstring>

#include "platform/Device/ScsiCodes.h"
#include "platform/Win32Error.h"

namespace platform {

namespace {

// Only the low four bits are compared: a driver_status of 0x18 masks to 0x08 and passes as sense
// present.
constexpr unsigned kDriverStatusMask = 0x0F;
constexpr unsigned kDriverSense = 0x08;  // sense data is present: not a failure in itself

}  // namespace

int BuildSgIoHeader(PassThroughRequest& request, uint8_t* senseBuffer, sg_io_hdr_t* hdr) {
  bool transfers = request.direction != DataDirection::None && request.dataLength > 0;
  if (request.cdbLength == 0 || request.cdbLength > sizeof(request.cdb) ||
      request.senseLength > kMaxSenseLength || (transfers && request.data == nullptr)) {
    return kErrorInvalidParameter;
  }
  std::memset(hdr, 0, sizeof(*hdr));
  hdr->interface_id = 'S';
  hdr->cmd_len = request.cdbLength;
  hdr->cmdp = request.cdb;
  hdr->mx_sb_len = static_cast<unsigned char>(kMaxSenseLength);
  hdr->sbp = senseBuffer;
  if (!transfers) {
    hdr->dxfer_direction = SG_DXFER_NONE;
  } else {
    hdr->dxfer_direction = request.direction == DataDirection::In ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    hdr->dxfer_len = request.dataLength;
    hdr->dxferp = request.data;
  }
  // 0 lets the block layer use its default time-out.
  hdr->timeout = static_cast<unsigned>(std::min<uint64_t>(uint64_t{request.timeoutSeconds} * 1000, 0xFFFFFFFEu));
  std::memset(senseBuffer, 0, kMaxSenseLength);
  return kErrorSuccess;
}

int CompleteSgIo(const sg_io_hdr_t& hdr, const uint8_t* senseBuffer, PassThroughRequest& request) {
  std::memset(request.sense, 0, sizeof(request.sense));
  request.scsiStatus = hdr.status;
  uint32_t length = hdr.dxfer_direction == SG_DXFER_NONE ? 0 : hdr.dxfer_len;
  uint32_t residue = hdr.resid < 0 ? 0 : static_cast<uint32_t>(hdr.resid);
  // Limiting the residue keeps the subtraction from wrapping: 2048 bytes with a residue of 48 give
  // 2000, and with a residue of 5000 they give 0.
  request.dataTransferred = length - std::min(residue, length);

  unsigned driver = hdr.driver_status & kDriverStatusMask;
  // On this path request.sense stays zeroed and the byte count is dropped, while scsiStatus keeps
  // what the header held.
  if (hdr.host_status != 0 || (driver != 0 && driver != kDriverSense)) {
    request.dataTransferred = 0;
    return kErrorIoDevice;
  }
  size_t senseWritten = std::min<size_t>(hdr.sb_len_wr, kMaxSenseLength);
  std::memcpy(request.sense, senseBuffer, std::min<size_t>(senseWritten, request.senseLength));
  // Tests the bytes the drive wrote, not those copied, so a request with senseLength 0 still
  // succeeds when sense data came back.
  if (hdr.status != kScsiStatusGood && senseWritten == 0) return kErrorIoDevice;
  return kErrorSuccess;
}

}  // namespace platform
