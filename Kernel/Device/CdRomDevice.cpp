/*
 * Drives an optical disc through SCSI pass-through and reports its size, tracks and description.
 * Open stores the handle, then gathers the SCSI address, the geometry and the table of contents in
 * that order, because SendCommand routes by the address and the track methods work from the stored
 * table. Sector reads, capacity, contents and track queries all go through SendCommand, which
 * folds their failures into one code. Track sizes are fetched on demand and kept until the next
 * Open.
 */
#include "Kernel/Device/CdRomDevice.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Win32Error.h"
#include "Kernel/Device/DriveGeometry.h"
#include "Kernel/Device/StorageDescription.h"

namespace {

constexpr u8 kSenseLength = 14;
constexpr u32 kStorageReplySize = 10240;
constexpr u32 kTimeoutSeconds = 60;
// One past the highest 32-bit sector address, held in 64 bits so that track arithmetic can use it
// as an end bound.
constexpr i64 kAddressableSectors = i64{1} << 32;

bool AnySenseReported(const platform::PassThroughRequest& request) {
  return request.sense[0] || request.sense[1] || request.sense[2] || request.sense[3];
}

}  // namespace

KCdRomDevice::KCdRomDevice() { MarkGeometryNotComputed(); }

KCdRomDevice::~KCdRomDevice() { Close(); }

// All ones marks the geometry as not computed. Zero cannot serve, because a drive that answers no
// query gives a computed total of 0.
void KCdRomDevice::MarkGeometryNotComputed() {
  m_geometry = VolumeGeometry{};
  m_geometry.total512Units = ~u64{0};
}

bool KCdRomDevice::GeometryComputed() const { return m_geometry.total512Units != ~u64{0}; }

int KCdRomDevice::Open(int deviceType, int number) {
  if (IsOpen()) Close();
  // The type is checked after the close, so a refused type still leaves a previously open device
  // closed.
  if (deviceType != kDeviceTypeOptical) return platform::kErrorInvalidParameter;

  char path[32];
  std::snprintf(path, sizeof path, "\\\\.\\CDROM%d", number);
  m_number = number;
  m_deviceType = kDeviceTypeOptical;
  // Zero means the size is not known yet; sizes left from an earlier disc would otherwise be
  // reported for this one.
  std::memset(m_trackSizes, 0, sizeof m_trackSizes);

  std::unique_ptr<platform::IDeviceHandle> handle;
  int result = platform::OpenDevice(path, &handle);
  // Success without a handle counts as failure, since the code below relies on the handle for
  // IsOpen.
  if (result == 0 && !handle) result = platform::kErrorFunctionFailed;
  if (result != 0) {
    m_deviceType = -1;
    m_number = -1;
    return result;
  }
  m_handle = std::move(handle);
  return RefreshGeometry();
}

int KCdRomDevice::Close() {
  if (m_handle) {
    int result = m_handle->Close();
    m_handle.reset();
    if (result != 0) return result;
  }
  m_deviceType = -1;
  m_number = -1;
  MarkGeometryNotComputed();
  m_scsiAddress = platform::ScsiAddress{};
  m_toc.Clear();
  return 0;
}

int KCdRomDevice::IsOpen() { return m_handle ? 1 : 0; }

int KCdRomDevice::GetNumber() { return m_number; }

int KCdRomDevice::GetDeviceType(int* out) {
  if (out) *out = m_deviceType;
  return 0;
}

int KCdRomDevice::Reserved9() { return 0; }

int KCdRomDevice::SendCommand(const mmc::CommandBlock& command, void* data, u32 dataLength,
                              Sense sense) {
  platform::PassThroughRequest request;
  std::memcpy(request.cdb, command.bytes, sizeof request.cdb);
  request.cdbLength = command.length;
  request.direction = platform::DataDirection::In;
  request.data = data;
  request.dataLength = dataLength;
  request.timeoutSeconds = kTimeoutSeconds;
  request.pathId = m_scsiAddress.pathId;
  request.targetId = m_scsiAddress.targetId;
  request.lun = m_scsiAddress.lun;
  request.senseLength = sense == Sense::Wanted ? kSenseLength : 0;

  if (m_handle->PassThrough(request) != 0) return platform::kErrorFunctionFailed;
  // With sense requested, its bytes decide the outcome and the SCSI status is not looked at.
  if (sense == Sense::Wanted && AnySenseReported(request)) return platform::kErrorFunctionFailed;
  // Without sense bytes the status is the only sign that the drive rejected the
  // command; whatever the buffer then holds is not a reply.
  if (sense == Sense::NotWanted && request.scsiStatus != 0) return platform::kErrorFunctionFailed;
  return 0;
}

int KCdRomDevice::ReadBlocks(const mmc::CommandBlock& command, u64 firstSector, void* buffer,
                             u32 count, u32 sectorSize) {
  if (!IsOpen()) return platform::kErrorDeviceNotOpen;
  // The command carries a 32-bit address and a 16-bit count; anything wider would
  // silently read other sectors than asked.
  if (firstSector > 0xFFFFFFFFu || count > 0xFFFFu || (count && !buffer)) {
    return platform::kErrorInvalidParameter;
  }
  // The product fits 32 bits: at most 65535 * 2352 = 154138320 bytes.
  return SendCommand(command, buffer, count * sectorSize, Sense::Wanted);
}

int KCdRomDevice::ReadSectors(u64 firstSector, void* buffer, u32 count) {
  // The casts may cut the address and count, but ReadBlocks tests the full values before the
  // command is sent.
  return ReadBlocks(mmc::BuildRead10(static_cast<u32>(firstSector), static_cast<u16>(count)),
                    firstSector, buffer, count, mmc::kUserSectorSize);
}

int KCdRomDevice::ReadRawSectors(u64 firstSector, void* buffer, u32 count) {
  return ReadBlocks(mmc::BuildReadCd(static_cast<u32>(firstSector), static_cast<u16>(count)),
                    firstSector, buffer, count, mmc::kRawSectorSize);
}

// Returns 0 for any open device: a failed query only leaves its answer at zero, null or a
// fallback. The address comes before READ CAPACITY because SendCommand copies it into the request.
int KCdRomDevice::RefreshGeometry() {
  if (!IsOpen()) return platform::kErrorNotReady;

  DriveAnswers answers;
  u64 lengthBytes = 0;
  if (m_handle->GetLengthInfo(&lengthBytes) == 0) answers.lengthSectors = lengthBytes / 2048;

  m_scsiAddress = platform::ScsiAddress{};
  m_scsiAddress.length = sizeof(platform::ScsiAddress);
  if (m_handle->GetScsiAddress(&m_scsiAddress) == 0) {
    u8 reply[mmc::kCapacityReplySize] = {};
    if (SendCommand(mmc::BuildReadCapacity(), reply, sizeof reply, Sense::Wanted) == 0) {
      answers.capacity = mmc::CapacityFromReply(reply);
    } else {
      answers.capacity = answers.lengthSectors;
    }
  }

  // Declared outside the condition because answers keeps a pointer to it until
  // ComputeDriveGeometry has run.
  platform::DiskGeometry driveGeometry;
  if (m_handle->GetDriveGeometry(&driveGeometry) == 0) answers.driveGeometry = &driveGeometry;

  m_geometry = ComputeDriveGeometry(answers);
  ReadToc();
  return 0;
}

void KCdRomDevice::ReadToc() {
  m_toc.Clear();
  if (SendCommand(mmc::BuildReadToc(), m_toc.Data(), m_toc.Size(), Sense::NotWanted) != 0) {
    // A failed command may have written part of the buffer, so it is cleared again; the empty
    // table then counts as one track.
    m_toc.Clear();
  }
  m_toc.BoundToReply();
}

int KCdRomDevice::GetGeometry(VolumeGeometry* out) {
  int result = 0;
  // On a closed device the refresh fails, and out still receives the not-computed marker along
  // with the error.
  if (!GeometryComputed()) result = RefreshGeometry();
  if (out) *out = m_geometry;
  return result;
}

int KCdRomDevice::GetTrackCount() {
  if (!IsOpen()) return 0;
  return m_toc.TrackCount();
}

// Returns 0 and leaves the outputs untouched for an index outside the table. The length comes from
// the drive's own track size, else the next descriptor's start, else the medium's end: starts of 0
// and 15000 give the first track 15000 sectors when the drive reports no size.
int KCdRomDevice::GetTrackInfo(int index, i64* start, i64* length, int* isAudio) {
  int count = GetTrackCount();
  if (index < 0 || index >= count) return 0;

  if (isAudio) *isAudio = m_toc.IsAudio(index) ? 1 : 0;
  if (m_trackSizes[index] == 0) {
    u8 reply[mmc::kTrackInformationReplySize] = {};
    u32 size = 0;
    // Track numbers in the command count from 1, so index 0 asks for track 1. A failure leaves the
    // slot at 0, and the next call asks again.
    if (SendCommand(mmc::BuildReadTrackInformation(static_cast<u32>(index + 1)), reply,
                    sizeof reply, Sense::Wanted) == 0 &&
        mmc::TrackSizeFromReply(reply, sizeof reply, &size)) {
      m_trackSizes[index] = size;
    }
  }

  i64 trackStart = m_toc.StartAddress(index);
  i64 trackLength;
  if (m_trackSizes[index] != 0) {
    trackLength = m_trackSizes[index];
  } else if (m_toc.IsLeadOut(index + 1) || index + 1 < count) {
    trackLength = i64{m_toc.StartAddress(index + 1)} - trackStart;
  } else {
    // The bound is applied before the cast, so a huge unsigned total cannot turn negative.
    trackLength = static_cast<i64>(std::min<u64>(m_geometry.totalSectors, kAddressableSectors)) - trackStart;
  }
  // Sectors are addressed with 32 bits, so no track runs past the last address, however
  // large a drive says the medium is.
  trackLength = std::min(trackLength, kAddressableSectors - trackStart);
  // Start addresses out of order, or a start past the medium's end, would give a
  // negative length; such a track has no sectors.
  if (trackLength < 0) trackLength = 0;
  if (start) *start = trackStart;
  if (length) *length = trackLength;
  return 1;
}

int KCdRomDevice::GetTotalBytes(i64* out) {
  i64 total = 0;
  int count = GetTrackCount();
  for (int i = 0; i < count; ++i) {
    i64 start = 0;
    i64 length = 0;
    int isAudio = 0;
    if (!GetTrackInfo(i, &start, &length, &isAudio)) continue;
    // Audio counts at the raw size, data at the user size: 1000 sectors of each give 2352000 +
    // 2048000 = 4400000 bytes.
    total += length * (isAudio ? i64{mmc::kRawSectorSize} : i64{mmc::kUserSectorSize});
  }
  if (out) *out = total;
  return 1;
}

int KCdRomDevice::GetDescription(std::string* out) {
  if (!IsOpen()) return platform::kErrorNotReady;
  std::vector<u8> reply(kStorageReplySize, 0);
  int result = m_handle->QueryStorageProperty(reply.data(), kStorageReplySize);
  if (result != 0) return result;
  // The whole buffer size is passed, not a returned length; bytes the query did not fill stay zero
  // from the allocation.
  if (out) *out = DescribeStorageDevice(reply.data(), kStorageReplySize);
  return 0;
}
