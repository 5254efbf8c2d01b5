#include "Kernel/Volume/CdVolume.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Base/Result.h"
#include "Kernel/Device/Device.h"
#include "Kernel/Device/DeviceFactory.h"
#include "Kernel/Device/MmcCommands.h"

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

// A piece the drive refuses is read again sector by sector, so that on a damaged disc
// only the sectors that really fail become zeros; the rest of the piece is kept.
template <typename ReadFn>
int KCdVolume::ReadInPieces(u64 firstSector, void* buffer, u32 count, u32 sectorSize,
                            ReadFn read) {
  if (count && !buffer) return kernel::kResultInvalidParameter;
  u8* bytes = static_cast<u8*>(buffer);
  u64 deviceSector = firstSector + RegionStart();
  for (u32 done = 0; done < count; done += kPieceSectors) {
    u32 sectors = std::min(kPieceSectors, count - done);
    u8* piece = bytes + size_t{done} * sectorSize;
    if (read(deviceSector + done, piece, sectors) == 0) continue;
    for (u32 s = 0; s < sectors; ++s) {
      u8* sector = piece + size_t{s} * sectorSize;
      if (sectors == 1 || read(deviceSector + done + s, sector, 1) != 0) {
        std::memset(sector, 0, sectorSize);
      }
    }
  }
  return 0;
}

int KCdVolume::ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept {
  if (!m_pDevice) return kernel::kResultFailed;
  return ReadInPieces(firstSector, buffer, count, mmc::kUserSectorSize,
                      [this](u64 sector, void* at, u32 n) { return m_pDevice->ReadSectors(sector, at, n); });
}

int KCdVolume::ReadRawSectors(u64 firstSector, void* buffer, u32 count) {
  ICdDevice* device = CdDevice();
  if (!device) return kernel::kResultFailed;
  return ReadInPieces(firstSector, buffer, count, mmc::kRawSectorSize,
                      [device](u64 sector, void* at, u32 n) { return device->ReadRawSectors(sector, at, n); });
}

int KCdVolume::GetDeviceType(int* out) {
  if (!m_pDevice) return kernel::kResultFailed;
  return m_pDevice->GetDeviceType(out);
}

int KCdVolume::GetVolumeType(int* out) {
  if (out) *out = m_record.type;
  return 0;
}

int KCdVolume::GetGeometry(VolumeGeometry* out) {
  if (!m_pDevice) return kernel::kResultFailed;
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
  if (!m_pDevice) return kernel::kResultFailed;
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
