#include "Kernel/support/TestImageVolume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

namespace {
constexpr u32 kSector = 2048;
}

TestImageVolume::~TestImageVolume() {
  if (m_nFile >= 0) close(m_nFile);
}

bool TestImageVolume::OpenImage(const std::filesystem::path& path) {
  if (m_nFile >= 0) close(m_nFile);
  m_nFile = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (m_nFile < 0) return false;
  struct stat info{};
  if (fstat(m_nFile, &info) != 0) return false;
  m_nSectors = (static_cast<u64>(info.st_size) + kSector - 1) / kSector;
  m_Tracks = {Track{0, static_cast<i64>(m_nSectors), 0}};
  return true;
}

int TestImageVolume::ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept {
  ++m_nReadCalls;
  if (m_nFile < 0) return 1627;
  u8* out = static_cast<u8*>(buffer);
  std::memset(out, 0, static_cast<size_t>(count) * kSector);
  int result = 0;
  for (u32 i = 0; i < count; ++i) {
    const u64 sector = firstSector + i;
    if (sector >= m_nSectors) {
      result = 1627;
      continue;
    }
    if (m_Unreadable.count(sector)) {
      result = 1117;
      continue;
    }
    ++m_nSectorsRead;
    // A short read at the end of a file that is not a whole number of sectors leaves zeros.
    if (pread(m_nFile, out + static_cast<size_t>(i) * kSector, kSector, static_cast<off_t>(sector * kSector)) < 0)
      result = 1117;
  }
  return result;
}

int TestImageVolume::GetDeviceType(int* out) {
  if (out) *out = 4;
  return 0;
}

int TestImageVolume::GetVolumeType(int* out) {
  if (out) *out = kVolumeTypePhysical;
  return 0;
}

int TestImageVolume::GetGeometry(VolumeGeometry* out) {
  if (m_nGeometryResult != 0) return m_nGeometryResult;
  if (!out) return 87;
  *out = VolumeGeometry{};
  out->tracksPerCylinder = 255;
  out->sectorsPerTrack = 63;
  out->bytesPerSector = m_nBytesPerSector;
  out->totalSectors = m_nSectors;
  out->cylinders = static_cast<u32>(m_nSectors / 16065);
  out->total512Units = m_nSectors * 4;
  return 0;
}

int TestImageVolume::GetDescription(std::string* out) {
  if (out) *out = "Test Image Drive";
  return 0;
}

int TestImageVolume::GetName(std::string* out) {
  if (out) *out = "T:";
  return 0;
}

int TestImageVolume::GetTrackInfo(int index, i64* start, i64* length, int* isAudio) {
  if (index < 0 || index >= static_cast<int>(m_Tracks.size())) return 0;
  if (start) *start = m_Tracks[index].start;
  if (length) *length = m_Tracks[index].length;
  if (isAudio) *isAudio = m_Tracks[index].isAudio;
  return 1;
}

int TestImageVolume::GetTotalBytes(i64* out) {
  if (out) *out = static_cast<i64>(m_nSectors * kSector);
  return 1;
}

}  // namespace testsupport
