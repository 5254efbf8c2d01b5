/*
 * Serves 2048-byte sectors from three layers: sectors written by the test, then the image file
 * shifted by the lead sectors, then zeros. ReadOne picks the layer for one sector, and
 * ReadSectors, ReadBack and WriteBytes all take their contents from it. Changes are kept in
 * m_Written, so the image, opened read-only, stays as it was. Only ReadSectors looks at the
 * failing sectors and the end of the medium; ReadBack gives the bytes of a failing sector all the
 * same.
 */
#include "Kernel/Fat/FatTestVolume.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace fattest {

FatTestVolume::FatTestVolume(u64 totalSectors) : m_nTotal(totalSectors) {}

FatTestVolume::FatTestVolume(const std::filesystem::path& image, u64 leadSectors, u64 tailSectors)
    : m_nLead(leadSectors) {
  m_nFile = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  // The total stays 0 here, which is how IsOpen tells a test that the image could not be opened.
  if (m_nFile < 0) return;
  const off_t size = ::lseek(m_nFile, 0, SEEK_END);
  // Bytes after the last whole sector are left out: 5000 bytes count as 2 sectors.
  m_nImageSectors = static_cast<u64>(size) / kSectorBytes;
  m_nTotal = leadSectors + m_nImageSectors + tailSectors;
}

FatTestVolume::~FatTestVolume() {
  if (m_nFile >= 0) ::close(m_nFile);
}

void FatTestVolume::ReadOne(u64 sector, u8* out) {
  const auto written = m_Written.find(sector);
  if (written != m_Written.end()) {
    std::memcpy(out, written->second.data(), kSectorBytes);
    return;
  }
  // Zeroing first covers the lead, the tail and any part of the sector that the file read does not
  // fill.
  std::memset(out, 0, kSectorBytes);
  // The test against m_nLead comes before the subtraction, which would wrap for a sector in the
  // lead.
  if (m_nFile < 0 || sector < m_nLead || sector - m_nLead >= m_nImageSectors) return;
  const off_t at = static_cast<off_t>((sector - m_nLead) * kSectorBytes);
  const ssize_t got = ::pread(m_nFile, out, kSectorBytes, at);
  (void)got;
}

int FatTestVolume::ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept {
  ++readCalls;
  // Comparing with what is left avoids overflow in firstSector + count. With 100 sectors, a
  // request for 3 at 98 fails because only 2 remain.
  if (firstSector >= m_nTotal || count > m_nTotal - firstSector) return 1627;
  // The whole request is checked before anything is copied, so one failing sector fails it with
  // the buffer untouched and sectorsRead unchanged. readCalls has already counted it.
  for (u32 i = 0; i < count; ++i) {
    if (m_Failing.count(firstSector + i)) return 1627;
  }
  u8* out = static_cast<u8*>(buffer);
  for (u32 i = 0; i < count; ++i) ReadOne(firstSector + i, out + u64{i} * kSectorBytes);
  sectorsRead += count;
  return 0;
}

void FatTestVolume::ZeroSectors(u64 first, u64 count) {
  // Stored zeros hide the image's data in these sectors; DataRanges still lists them, as it does
  // every written sector.
  for (u64 s = first; s < first + count; ++s) m_Written[s] = std::vector<u8>(kSectorBytes, 0);
}

void FatTestVolume::WriteBytes(u64 sector, u32 offset, const std::vector<u8>& bytes) {
  u64 position = u64{offset};
  size_t done = 0;
  while (done < bytes.size()) {
    // The offset may pass the sector's end: offset 5000 from sector 10 lands in sector 12 at byte
    // 904.
    const u64 s = sector + position / kSectorBytes;
    auto it = m_Written.find(s);
    // The first write to a sector copies its present contents, so the bytes around the change
    // survive.
    if (it == m_Written.end()) {
      std::vector<u8> current(kSectorBytes);
      ReadOne(s, current.data());
      it = m_Written.emplace(s, std::move(current)).first;
    }
    const u32 at = static_cast<u32>(position % kSectorBytes);
    const size_t n = std::min<size_t>(kSectorBytes - at, bytes.size() - done);
    std::memcpy(it->second.data() + at, bytes.data() + done, n);
    done += n;
    position += n;
  }
}

std::vector<u8> FatTestVolume::ReadBack(u64 sector, u32 count) {
  std::vector<u8> bytes(u64{count} * kSectorBytes);
  for (u32 i = 0; i < count; ++i) ReadOne(sector + i, bytes.data() + u64{i} * kSectorBytes);
  return bytes;
}

std::vector<std::pair<u64, u64>> FatTestVolume::DataRanges() const {
  std::vector<std::pair<u64, u64>> ranges;
  if (m_nFile >= 0) {
    const off_t end = static_cast<off_t>(m_nImageSectors * kSectorBytes);
    off_t at = 0;
    while (at < end) {
      const off_t data = ::lseek(m_nFile, at, SEEK_DATA);
      // SEEK_DATA fails when only a hole is left before the end of the file, which ends the
      // search.
      if (data < 0 || data >= end) break;
      off_t hole = ::lseek(m_nFile, data, SEEK_HOLE);
      if (hole < 0 || hole > end) hole = end;
      // The start rounds down and the end rounds up, so a partly filled sector counts: bytes 4096
      // to 5000 give image sectors [2, 3).
      ranges.emplace_back(m_nLead + static_cast<u64>(data) / kSectorBytes,
                          m_nLead + (static_cast<u64>(hole) + kSectorBytes - 1) / kSectorBytes);
      at = hole;
    }
  }
  for (const auto& [sector, bytes] : m_Written) ranges.emplace_back(sector, sector + 1);
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<u64, u64>> merged;
  for (const auto& range : ranges) {
    // Sorting lets one look at the last range suffice. Touching ranges join, as [3, 5) and [5, 6)
    // become [3, 6), and max keeps a range inside a longer one from shortening it.
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

int FatTestVolume::GetDeviceType(int* out) {
  *out = 4;
  return 0;
}

int FatTestVolume::GetVolumeType(int* out) {
  *out = 256;
  return 0;
}

int FatTestVolume::GetGeometry(VolumeGeometry* out) {
  *out = VolumeGeometry{};
  out->bytesPerSector = kSectorBytes;
  out->totalSectors = m_nTotal;
  // Each 2048-byte sector holds four 512-byte units.
  out->total512Units = m_nTotal * 4;
  return 0;
}

int FatTestVolume::GetDescription(std::string* out) {
  *out = m_Description;
  return 0;
}

int FatTestVolume::GetName(std::string* out) {
  *out = m_Name;
  return 0;
}

int FatTestVolume::GetTrackInfo(int index, i64* start, i64* length, int* isAudio) {
  // For any other track the outputs are left as they were.
  if (index != 0) return 0;
  *start = m_nTrackStart;
  *length = static_cast<i64>(m_nTotal) - m_nTrackStart;
  *isAudio = 0;
  return 1;
}

int FatTestVolume::GetTotalBytes(i64* out) {
  *out = static_cast<i64>(m_nTotal * kSectorBytes);
  return 1;
}

}  // namespace fattest
