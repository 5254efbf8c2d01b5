#include "Kernel/Volume/CdVolume.h"

#include <algorithm>
#include <cstring>

#include "platform/Win32Error.h"
#include "Kernel/Device/Device.h"
#include "Kernel/Device/DeviceFactory.h"
#include "Kernel/Device/MmcCommands.h"
#include "Kernel/Volume/BetweenReads.h"
#include "Kernel/Volume/ReadJob.h"

KCdVolume::~KCdVolume() { ReleaseDevice(); }

void KCdVolume::ReleaseDevice() {
  if (m_pDevice) m_pDevice->Close();
  KDeviceFactory factory;
  factory.DestroyDevice(m_pDevice);
  m_pDevice = nullptr;
}

u64 KCdVolume::RegionStart() const {
  return m_record.regions.empty() ? 0 : m_record.regions.front().startSector;
}

ICdDevice* KCdVolume::CdDevice() const { return dynamic_cast<ICdDevice*>(m_pDevice); }

// A piece the drive refuses is trimmed from both edges, as careful rescue tools do:
// its sectors are read one by one forward from its start until one fails, then backward
// from its end until one fails; the sectors between the two failures become zeros
// without being read. A wholly unreadable piece so costs three failed reads (the piece,
// its first sector, its last sector) however long the drive retries each, and a piece
// with one bad spot keeps every good sector on both sides of it. The sectors from the
// first failure to the second count as refused: for the rest of the job they are zeros
// without a command, and a read that meets them sends the drive only its other sectors,
// in pieces and trimmed as ever. Once the job's window says the job was stopped nothing
// more is read: the rest of the request is zeros.
template <typename ReadFn>
int KCdVolume::ReadInPieces(u64 firstSector, void* buffer, u32 count, u32 sectorSize,
                            ReadFn read) {
  if (count && !buffer) return platform::kErrorInvalidParameter;
  ForgetEarlierJobs();
  u8* bytes = static_cast<u8*>(buffer);
  for (u32 done = 0; done < count;) {
    u8* at = bytes + size_t{done} * sectorSize;
    const u64 sector = firstSector + done;
    const KRefusedSectors::Range refused = m_Refused.NextFrom(sector);
    if (refused.begin <= sector) {
      const u32 known = static_cast<u32>(std::min<u64>(refused.end - sector, count - done));
      std::memset(at, 0, size_t{known} * sectorSize);
      m_ReadCounts.remembered += known;
      kernel::SectorsUnreadable(sector, known, sectorSize);
      done += known;
      continue;
    }
    const u32 run = static_cast<u32>(std::min<u64>(refused.begin - sector, count - done));
    if (!ReadRun(read, sector, at, run, sectorSize)) {
      std::memset(at + size_t{run} * sectorSize, 0, size_t{count - done - run} * sectorSize);
      break;
    }
    done += run;
  }
  return 0;
}

template <typename ReadFn>
bool KCdVolume::ReadRun(ReadFn& read, u64 firstSector, u8* at, u32 count, u32 sectorSize) {
  for (u32 done = 0; done < count; done += kPieceSectors) {
    const u32 sectors = std::min(kPieceSectors, count - done);
    u8* piece = at + size_t{done} * sectorSize;
    const ReadOutcome outcome = ReadOnce(read, firstSector + done, piece, sectors);
    if (outcome == ReadOutcome::kGood) continue;
    u32 unread = count - done;
    if (outcome == ReadOutcome::kFailed) {
      if (TrimFailedPiece(read, firstSector + done, piece, sectors, sectorSize)) continue;
      piece += size_t{sectors} * sectorSize;
      unread -= sectors;
    }
    std::memset(piece, 0, size_t{unread} * sectorSize);
    return false;
  }
  return true;
}

template <typename ReadFn>
KCdVolume::ReadOutcome KCdVolume::ReadOnce(ReadFn& read, u64 sector, u8* at, u32 count) {
  if (kernel::BeforeDeviceRead(sector, count) != 0) return ReadOutcome::kStopped;
  if (read(RegionStart() + sector, at, count) == 0) {
    ++m_ReadCounts.good;
    return ReadOutcome::kGood;
  }
  ++m_ReadCounts.failed;
  return ReadOutcome::kFailed;
}

template <typename ReadFn>
bool KCdVolume::TrimFailedPiece(ReadFn& read, u64 firstSector, u8* piece, u32 sectors, u32 sectorSize) {
  auto zero = [&](u32 from, u32 to) {
    std::memset(piece + size_t{from} * sectorSize, 0, size_t{to - from} * sectorSize);
  };
  // A single-sector piece: its failed read was that sector's.
  u32 begin = 0;
  for (; sectors > 1 && begin < sectors; ++begin) {
    const ReadOutcome outcome = ReadOnce(read, firstSector + begin, piece + size_t{begin} * sectorSize, 1);
    if (outcome == ReadOutcome::kFailed) break;
    if (outcome == ReadOutcome::kStopped) {
      zero(begin, sectors);
      return false;
    }
  }
  if (begin == sectors) return true;  // each sector read alone
  // [begin, end) is lost: begin failed, and end moves down over the good tail.
  u32 end = sectors;
  while (end > begin + 1) {
    const ReadOutcome outcome = ReadOnce(read, firstSector + end - 1, piece + size_t{end - 1} * sectorSize, 1);
    if (outcome == ReadOutcome::kFailed) break;
    if (outcome == ReadOutcome::kStopped) {
      zero(begin, end);
      Refused(firstSector + begin, 1, sectorSize);
      return false;
    }
    --end;
  }
  zero(begin, end);
  Refused(firstSector + begin, end - begin, sectorSize);
  return true;
}

void KCdVolume::Refused(u64 firstSector, u32 count, u32 sectorSize) {
  if (m_nRefusedJob != 0) m_Refused.Add(firstSector, count);
  kernel::SectorsUnreadable(firstSector, count, sectorSize);
}

void KCdVolume::ForgetEarlierJobs() {
  const u64 job = kernel::CurrentReadJob();
  if (job == m_nRefusedJob) return;
  m_Refused.Clear();
  m_nRefusedJob = job;
}

int KCdVolume::ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept {
  if (!m_pDevice) return platform::kErrorFunctionFailed;
  return ReadInPieces(firstSector, buffer, count, mmc::kUserSectorSize,
                      [this](u64 sector, void* at, u32 n) { return m_pDevice->ReadSectors(sector, at, n); });
}

int KCdVolume::ReadRawSectors(u64 firstSector, void* buffer, u32 count) {
  ICdDevice* device = CdDevice();
  if (!device) return platform::kErrorFunctionFailed;
  return ReadInPieces(firstSector, buffer, count, mmc::kRawSectorSize,
                      [device](u64 sector, void* at, u32 n) { return device->ReadRawSectors(sector, at, n); });
}

int KCdVolume::GetDeviceType(int* out) {
  if (!m_pDevice) return platform::kErrorFunctionFailed;
  return m_pDevice->GetDeviceType(out);
}

int KCdVolume::GetVolumeType(int* out) {
  if (out) *out = m_record.type;
  return 0;
}

int KCdVolume::GetGeometry(VolumeGeometry* out) {
  if (!m_pDevice) return platform::kErrorFunctionFailed;
  VolumeGeometry geometry{};
  int result = m_pDevice->GetGeometry(&geometry);
  if (result != 0) return result;

  geometry.totalSectors = m_record.sectorCount;
  int deviceType = -1;
  m_pDevice->GetDeviceType(&deviceType);
  if (deviceType != kDeviceTypeOptical || geometry.bytesPerSector != 2048) {
    geometry.bytesPerSector = 512;
    geometry.total512Units = geometry.totalSectors;
  }
  u64 perCylinder = u64{geometry.tracksPerCylinder} * geometry.sectorsPerTrack;
  if (perCylinder != 0) {
    geometry.cylinders = static_cast<u32>(geometry.totalSectors / perCylinder);
  } else {
    geometry.tracksPerCylinder = 255;
    geometry.sectorsPerTrack = 63;
    geometry.cylinders = static_cast<u32>(geometry.totalSectors / 16065);
  }
  if (out) *out = geometry;
  return 0;
}

int KCdVolume::GetDescription(std::string* out) {
  if (!m_pDevice) return platform::kErrorFunctionFailed;
  return m_pDevice->GetDescription(out);
}

int KCdVolume::Reserved6() { return m_pDevice ? m_pDevice->Reserved9() : 0; }

int KCdVolume::GetIndex() { return m_index; }

int KCdVolume::GetName(std::string* out) {
  if (out) *out = m_record.drive;
  return 0;
}

int KCdVolume::Open(const DeviceRecord* record, int index) {
  if (m_pDevice) ReleaseDevice();
  m_Refused.Clear();
  if (!record) return 0;
  m_record = *record;
  m_index = index;
  if (m_record.regions.empty()) return 0;

  KDeviceFactory factory;
  m_pDevice = factory.CreateDevice();
  if (!m_pDevice) return 0;
  const DeviceRegion& region = m_record.regions.front();
  if (m_pDevice->Open(region.deviceType, region.deviceNumber) == 0) return 1;
  factory.DestroyDevice(m_pDevice);
  m_pDevice = nullptr;
  return 0;
}

int KCdVolume::GetTrackCount() {
  ICdDevice* device = CdDevice();
  return device ? device->GetTrackCount() : 0;
}

int KCdVolume::GetTrackInfo(int index, i64* start, i64* length, int* isAudio) {
  ICdDevice* device = CdDevice();
  return device ? device->GetTrackInfo(index, start, length, isAudio) : 0;
}

int KCdVolume::GetTotalBytes(i64* out) {
  ICdDevice* device = CdDevice();
  return device ? device->GetTotalBytes(out) : 0;
}
