#include "Kernel/Volume/CdVolume.h"

#include <algorithm>
#include <cstring>

#include "platform/Win32Error.h"
#include "Kernel/Device/Device.h"
#include "Kernel/Device/DeviceFactory.h"
#include "Kernel/Device/MmcCommands.h"
#include "Kernel/Volume/BetweenReads.h"
#include "Kernel/Volume/ContentRead.h"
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
// with one bad spot keeps every good sector on both sides of it. Once the job's window
// says the job was stopped nothing more is read: the rest of the request is zeros.
//
// Within a job the two failures are remembered as refused and the sectors between them
// as given up (RememberedSectors.h). A later read is cut into the same pieces as ever.
// A piece holding a sector the read skips (a refused one; for a read of content a
// given-up one too) is trimmed without being sent whole. Each walk ends on a refused
// sector without asking for it: with nothing remembered it would have failed there or
// before. A read of content's walks pass over given-up sectors as zeros and go on, so
// it gets every other sector the same read with nothing remembered would get. Each run
// of sectors between skipped ones may be risked in one read while a failure is spared:
// the piece not sent whole spares one, since a risk that fails shows a bad sector in the
// piece, on which the whole piece would have failed; a forward walk ended on a refused
// sector spares another. So a piece never costs more failed reads than with nothing
// remembered, and a read of structure gets exactly the sectors it would have got.
struct KCdVolume::Trim {
  u64 first;  // of the piece
  u8* piece;
  u32 sectors;
  u32 sectorSize;
  SectorRead kind;
  // Failed reads spared so far against the same piece read with nothing remembered.
  u32 spared = 0;
  // [begin, end) of the piece is lost: begin ended the forward walk, end - 1 the
  // backward one, each a sector refused now or earlier in the job.
  u32 begin = 0;
  u32 end = 0;
  bool beginRefusedNow = false;
  bool endRefusedNow = false;

  u8* At(u32 sector) const { return piece + size_t{sector} * sectorSize; }
};

template <typename ReadFn>
int KCdVolume::ReadInPieces(u64 firstSector, void* buffer, u32 count, u32 sectorSize, ReadFn read) {
  if (count && !buffer) return platform::kErrorInvalidParameter;
  m_Remembered.Follow(kernel::CurrentReadJob());
  u8* bytes = static_cast<u8*>(buffer);
  for (u32 done = 0; done < count; done += kPieceSectors) {
    const u32 sectors = std::min(kPieceSectors, count - done);
    u8* piece = bytes + size_t{done} * sectorSize;
    if (!ReadPiece(read, firstSector + done, piece, sectors, sectorSize)) {
      std::memset(piece + size_t{sectors} * sectorSize, 0, size_t{count - done - sectors} * sectorSize);
      break;
    }
  }
  return 0;
}

template <typename ReadFn>
bool KCdVolume::ReadPiece(ReadFn& read, u64 firstSector, u8* piece, u32 sectors, u32 sectorSize) {
  Trim trim{firstSector, piece, sectors, sectorSize, kernel::CurrentSectorRead()};
  const u64 end = firstSector + sectors;
  if (m_Remembered.FirstSkipped(firstSector, end, trim.kind) == end) {
    const ReadOutcome outcome = ReadOnce(read, firstSector, piece, sectors);
    if (outcome == ReadOutcome::kGood) {
      m_Remembered.ReadWell(firstSector, end);
      return true;
    }
    if (outcome == ReadOutcome::kStopped) {
      std::memset(piece, 0, size_t{sectors} * sectorSize);
      return false;
    }
  } else {
    trim.spared = 1;  // the piece is not sent whole
  }
  return TrimPiece(read, trim);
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
KCdVolume::ReadOutcome KCdVolume::ReadRun(ReadFn& read, Trim& trim, u32 from, u32 to) {
  const ReadOutcome outcome = ReadOnce(read, trim.first + from, trim.At(from), to - from);
  if (outcome == ReadOutcome::kGood) m_Remembered.ReadWell(trim.first + from, trim.first + to);
  return outcome;
}

template <typename ReadFn>
bool KCdVolume::TrimPiece(ReadFn& read, Trim& trim) {
  const ReadOutcome forward = TrimForward(read, trim);
  if (forward == ReadOutcome::kGood) return true;  // the walk reached the piece's end
  if (forward == ReadOutcome::kStopped) {
    std::memset(trim.At(trim.begin), 0, size_t{trim.sectors - trim.begin} * trim.sectorSize);
    return false;
  }
  const bool stopped = TrimBackward(read, trim) == ReadOutcome::kStopped;
  EndTrim(trim, stopped);
  return !stopped;
}

template <typename ReadFn>
KCdVolume::ReadOutcome KCdVolume::TrimForward(ReadFn& read, Trim& trim) {
  if (trim.sectors == 1 && trim.spared == 0) {
    trim.beginRefusedNow = true;  // the failed piece was this sector, asked for alone
    return ReadOutcome::kFailed;
  }
  const u64 pieceEnd = trim.first + trim.sectors;
  bool mayRisk = true;  // until a risk fails: then the walk goes one by one to the failure
  while (trim.begin < trim.sectors) {
    const u64 sector = trim.first + trim.begin;
    if (m_Remembered.IsRefused(sector)) {
      ++trim.spared;  // with nothing remembered this walk failed here or on a bad sector before
      return ReadOutcome::kFailed;
    }
    if (m_Remembered.Skips(sector, trim.kind)) {
      const u32 to = static_cast<u32>(m_Remembered.GivenUpEnd(sector, pieceEnd) - trim.first);
      PassOver(trim, trim.begin, to);
      trim.begin = to;
      continue;
    }
    const u32 runEnd = static_cast<u32>(m_Remembered.FirstSkipped(sector, pieceEnd, trim.kind) - trim.first);
    const bool risk = mayRisk && trim.spared > 0 && runEnd - trim.begin >= 2;
    const ReadOutcome outcome = ReadRun(read, trim, trim.begin, risk ? runEnd : trim.begin + 1);
    if (outcome == ReadOutcome::kStopped) return outcome;
    if (outcome == ReadOutcome::kGood) {
      trim.begin = risk ? runEnd : trim.begin + 1;
    } else if (risk) {
      --trim.spared;
      mayRisk = false;
    } else {
      trim.beginRefusedNow = true;
      return outcome;
    }
  }
  return ReadOutcome::kGood;
}

template <typename ReadFn>
KCdVolume::ReadOutcome KCdVolume::TrimBackward(ReadFn& read, Trim& trim) {
  trim.end = trim.sectors;
  const u64 low = trim.first + trim.begin + 1;
  bool mayRisk = true;
  while (trim.end > trim.begin + 1) {
    const u64 sector = trim.first + trim.end - 1;
    if (m_Remembered.IsRefused(sector)) break;
    if (m_Remembered.Skips(sector, trim.kind)) {
      const u32 from = static_cast<u32>(m_Remembered.GivenUpBegin(low, sector + 1) - trim.first);
      PassOver(trim, from, trim.end);
      trim.end = from;
      continue;
    }
    const u64 lastSkipped = m_Remembered.LastSkipped(low, sector + 1, trim.kind);
    const u32 runBegin = lastSkipped == sector + 1 ? trim.begin + 1 : static_cast<u32>(lastSkipped - trim.first) + 1;
    const bool risk = mayRisk && trim.spared > 0 && trim.end - runBegin >= 2;
    const ReadOutcome outcome = ReadRun(read, trim, risk ? runBegin : trim.end - 1, trim.end);
    if (outcome == ReadOutcome::kStopped) return outcome;
    if (outcome == ReadOutcome::kGood) {
      trim.end = risk ? runBegin : trim.end - 1;
    } else if (risk) {
      --trim.spared;
      mayRisk = false;
    } else {
      trim.endRefusedNow = true;
      return outcome;
    }
  }
  return ReadOutcome::kGood;
}

void KCdVolume::PassOver(const Trim& trim, u32 from, u32 to) {
  std::memset(trim.At(from), 0, size_t{to - from} * trim.sectorSize);
  m_ReadCounts.remembered += to - from;
  kernel::SectorsUnreadable(trim.first + from, to - from, trim.sectorSize);
}

void KCdVolume::EndTrim(const Trim& trim, bool stopped) {
  std::memset(trim.At(trim.begin), 0, size_t{trim.end - trim.begin} * trim.sectorSize);
  // A stop in the backward walk leaves only the forward walk's end known unreadable.
  const u64 lostBegin = trim.first + trim.begin;
  const u64 lostEnd = stopped ? lostBegin + 1 : trim.first + trim.end;
  const u64 askedEnd = lostEnd - 1;
  u64 fromMemory = m_Remembered.CountHeld(lostBegin, lostEnd);
  if (trim.beginRefusedNow) fromMemory -= m_Remembered.CountHeld(lostBegin, lostBegin + 1);
  if (trim.endRefusedNow && !stopped) fromMemory -= m_Remembered.CountHeld(askedEnd, lostEnd);
  m_ReadCounts.remembered += fromMemory;

  if (trim.beginRefusedNow) m_Remembered.Refused(lostBegin);
  if (trim.endRefusedNow && !stopped) m_Remembered.Refused(askedEnd);
  if (!stopped && lostEnd - lostBegin > 2) m_Remembered.GivenUp(lostBegin + 1, askedEnd);
  kernel::SectorsUnreadable(lostBegin, static_cast<u32>(lostEnd - lostBegin), trim.sectorSize);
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
  m_Remembered.Forget();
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
