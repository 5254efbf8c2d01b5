// The SG_IO transport in pure functions: a PassThroughRequest becomes an sg_io_hdr,
// and the completed header fills the request back in. Kept apart from the ioctl so it
// can be checked without a drive.
#pragma once

#include <scsi/sg.h>

#include <cstdint>

#include "platform/Device/DeviceHandle.h"

namespace platform {

// Fills hdr for request. The drive's sense data is asked for in full into
// senseBuffer (kMaxSenseLength bytes), whatever the request wants, so that a failure
// can be recognised even when the caller asked for no sense. Returns 0, or 87 for a
// request that cannot be sent (no command block, more than 16 bytes of it, a sense
// length above kMaxSenseLength, a data transfer without a buffer). A request with
// direction None transfers nothing whatever its dataLength.
int BuildSgIoHeader(PassThroughRequest& request, uint8_t* senseBuffer, sg_io_hdr_t* hdr);

// Completes request from a header the SG_IO ioctl returned: SCSI status, bytes
// transferred (dxfer_len - resid), and the sense bytes cut to request.senseLength
// (the rest of request.sense zeroed). Returns 0 when the drive answered, or 1117 (I/O
// device error) when the command did not complete at the drive: a host adapter or
// driver failure (time-out, lost device), or a status other than GOOD with no sense
// data at all, which a caller looking only at the sense bytes would take for success.
int CompleteSgIo(const sg_io_hdr_t& hdr, const uint8_t* senseBuffer, PassThroughRequest& request);

}  // namespace platform
