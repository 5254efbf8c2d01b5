/*
 * Serves sectors from three layers: those a test has written, then the image file, then zeros.
 * Fill merges the layers for ReadSectors, ReadBack and WriteBytes, but only ReadSectors applies
 * the end-of-medium and unreadable checks and updates the counters. Opening an image discards
 * written sectors and tracks, so changes belong after OpenImage; the unreadable set and the
 * counters survive it.
 */
#include "Kernel/support/TestImageVolume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace testsupport {

TestImageVolume::TestImageVolume(u64 totalSectors) : TestImageVolume() {
  m_nSectors = totalSectors;
  tracks = {Track{0, static_cast<i64>(m_nSectors), 0}};
}

TestImageVolume::TestImageVolume(const std::filesystem::path& image, u64 leadSectors, u64 tailSectors)
    : TestImageVolume() {
  OpenImage(image, leadSectors, tailSectors);
}

TestImageVolume::~TestImageVolume() { CloseImage(); }

void TestImageVolume::CloseImage() {
  if (m_nFile >= 0) ::close(m_nFile);
  m_nFile = -1;
  m_nLead = 0;
  m_nImageSectors = 0;
  m_nSectors = 0;
  m_Written.clear();
  tracks.clear();
}

bool TestImageVolume::OpenImage(const std::filesystem::path& image, u64 leadSectors, u64 tailSectors) {
  // Releases the previous descriptor and overlay first, so a failed open leaves an empty volume,
  // not the old medium.
  CloseImage();
  m_nFile = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info{};
  if (m_nFile < 0 || ::fstat(m_nFile, &info) != 0) {
    CloseImage();
    return false;
  }
  m_nLead = leadSectors;
  // Rounds up: 5000 bytes make 3 sectors, the last holding 904 bytes of the file.
  m_nImageSectors = (static_cast<u64>(info.st_size) + kSectorBytes - 1) / kSectorBytes;
  m_nSectors = leadSectors + m_nImageSectors + tailSectors;
  tracks = {Track{0, static_cast<i64>(m_nSectors), 0}};
  return true;
}

bool TestImageVolume::InImage(u64 first, u64 count) const {
  // Each subtraction is guarded by the test before it, and count is compared with the sectors
  // left, so no unsigned value wraps.
  return m_nFile >= 0 && first >= m_nLead && first - m_nLead <= m_nImageSectors &&
         count <= m_nImageSectors - (first - m_nLead);
}

bool TestImageVolume::Fill(u64 first, u32 count, u8* out) const {
  const auto written = m_Written.lower_bound(first);
  // One lookup finds the first written sector at or after first. For sectors 10 to 13, a write at
  // 13 counts (3 < 4) and one at 14 does not.
  const bool overlaid = written != m_Written.end() && written->first - first < count;
  if (!overlaid && InImage(first, count)) {
    // One read for the run; a short one at the end of the image leaves zeros.
    const size_t bytes = size_t{count} * kSectorBytes;
    const ssize_t got = ::pread(m_nFile, out, bytes, static_cast<off_t>((first - m_nLead) * kSectorBytes));
    if (got < 0) return false;
    std::memset(out + got, 0, bytes - static_cast<size_t>(got));
    return true;
  }
  bool ok = true;
  for (u32 i = 0; i < count; ++i) {
    u8* to = out + u64{i} * kSectorBytes;
    const auto it = m_Written.find(first + i);
    if (it != m_Written.end()) {
      std::memcpy(to, it->second.data(), kSectorBytes);
    } else if (InImage(first + i, 1)) {
      // This sector is unwritten and inside the image, so the call takes the single-read path and
      // recurses no deeper.
      ok = Fill(first + i, 1, to) && ok;
    } else {
      std::memset(to, 0, kSectorBytes);
    }
  }
  return ok;
}

int TestImageVolume::ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept {
  ++readCalls;
  if (firstSector >= m_nSectors || count > m_nSectors - firstSector) return kPastEndResult;
  // Checked before any copying, so a listed sector leaves the caller's buffer untouched.
  for (u32 i = 0; i < count; ++i) {
    if (unreadable.count(firstSector + i)) return kUnreadableResult;
  }
  if (!Fill(firstSector, count, static_cast<u8*>(buffer))) return kUnreadableResult;
  sectorsRead += count;
  return 0;
}

// The zeros are stored as written sectors, which hide the image beneath; DataRanges therefore
// still lists them.
void TestImageVolume::ZeroSectors(u64 first, u64 count) {
  for (u64 s = first; s < first + count; ++s) m_Written[s] = std::vector<u8>(kSectorBytes, 0);
}

void TestImageVolume::WriteBytes(u64 sector, u32 offset, const std::vector<u8>& bytes) {
  u64 position = u64{offset};
  size_t done = 0;
  while (done < bytes.size()) {
    const u64 s = sector + position / kSectorBytes;
    auto it = m_Written.find(s);
    if (it == m_Written.end()) {
      // The first write to a sector starts from its present contents, so the bytes around the
      // change are kept.
      std::vector<u8> current(kSectorBytes);
      Fill(s, 1, current.data());
      it = m_Written.emplace(s, std::move(current)).first;
    }
    const u32 at = static_cast<u32>(position % kSectorBytes);
    // Splits at sector ends: 20 bytes at offset 2040 put 8 in this sector and 12 in the next.
    const size_t n = std::min<size_t>(kSectorBytes - at, bytes.size() - done);
    std::memcpy(it->second.data() + at, bytes.data() + done, n);
    done += n;
    position += n;
  }
}

std::vector<u8> TestImageVolume::ReadBack(u64 sector, u32 count) const {
  std::vector<u8> bytes(u64{count} * kSectorBytes);
  Fill(sector, count, bytes.data());
  return bytes;
}

std::vector<std::pair<u64, u64>> TestImageVolume::DataRanges() const {
  std::vector<std::pair<u64, u64>> ranges;
  if (m_nFile >= 0) {
    const off_t end = static_cast<off_t>(m_nImageSectors * kSectorBytes);
    off_t at = 0;
    while (at < end) {
      const off_t data = ::lseek(m_nFile, at, SEEK_DATA);
      // lseek fails when no data follows, which ends the walk at a trailing hole.
      if (data < 0 || data >= end) break;
      off_t hole = ::lseek(m_nFile, data, SEEK_HOLE);
      if (hole < 0 || hole > end) hole = end;
      // The start rounds down and the end up, so partly filled sectors are included: bytes 3000 to
      // 5000 become sectors [1, 3) before the lead is added.
      ranges.emplace_back(m_nLead + static_cast<u64>(data) / kSectorBytes,
                          m_nLead + (static_cast<u64>(hole) + kSectorBytes - 1) / kSectorBytes);
      at = hole;
    }
  }
  for (const auto& [sector, bytes] : m_Written) ranges.emplace_back(sector, sector + 1);
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<u64, u64>> merged;
  for (const auto& range : ranges) {
    // Ranges that only touch are joined as well: [0, 3) and [3, 4) become [0, 4).
    if (!merged.empty() && range.first <= merged.back().second) {
      merged.back().second = std::max(merged.back().second, range.second);
    } else {
      merged.push_back(range);
    }
  }
  return merged;
}

}  // namespace testsupport
