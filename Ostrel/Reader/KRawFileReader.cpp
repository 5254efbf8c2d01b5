/*
 * Read turns the 32-bit position into a sector and an offset, then copies from the block, copies
 * from the cached window, or refills the window and goes round again. Seek and Skip change only
 * the position, so the window outlives them and range checks wait for the next Read.
 */
#include "Reader/KRawFileReader.h"

#include <algorithm>
#include <cstring>

#include "Trace/RawTrace.h"

namespace {

// Offsets are 32-bit: no byte beyond this one is reachable.
constexpr uint64_t kStreamEnd = UINT32_MAX;

}  // namespace

KRawFileReader::KRawFileReader(const RawScanBlock* block, uint64_t startSector)
    : m_pBlock(block), m_u64StartSector(startSector) {}

uint32_t KRawFileReader::WindowSectors() const {
  uint32_t sectorSize = m_pBlock ? m_pBlock->sectorSize : 0;
  if (sectorSize == 0) return 0;
  uint32_t sectors = kCacheWindowBytes / sectorSize;
  // Sizes below 512 bytes would ask the volume for more than the buffer holds.
  return std::min(sectors, kCacheCapacity / kRawVolumeSectorBytes);
}

bool KRawFileReader::InBlock(uint64_t sector) const {
  if (!m_pBlock || !m_pBlock->data || m_pBlock->sectorCount <= 0) return false;
  // Subtracting only after the first test keeps the unsigned difference from wrapping.
  return sector >= m_pBlock->firstSector &&
         sector - m_pBlock->firstSector < static_cast<uint64_t>(m_pBlock->sectorCount);
}

void KRawFileReader::FillCache(uint64_t sector, uint64_t streamOffset) {
  uint32_t sectors = WindowSectors();
  // The window is recorded before the read, so after a failure its zeros are served from the cache
  // without asking the volume again.
  m_CacheStart = streamOffset;
  m_CacheLength = sectors * m_pBlock->sectorSize;
  IRawScanVolume* volume = m_pBlock->volume;
  // A failed read leaves zeros, never the bytes of another window: unreadable sectors
  // look empty, as they do everywhere else in the scan.
  if (!volume || sectors == 0 || volume->ReadSectors(sector, m_Cache, sectors) != 0) {
    std::memset(m_Cache, 0, m_CacheLength);
  }
}

bool KRawFileReader::Read(void* buffer, uint32_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const uint32_t sectorSize = m_pBlock ? m_pBlock->sectorSize : 0;
  uint32_t done = 0;
  if (count != 0 && (!out || sectorSize == 0 || uint64_t{m_Position} + count > kStreamEnd)) {
    RawTrace("Read file failed(%u, %u)!\r\n", done, count);
    return false;
  }
  // The round limit ends the loop when a sector is larger than the window: FillCache then caches 0
  // bytes and no round makes progress.
  for (uint64_t round = 0; done < count && round <= count; ++round) {
    const uint64_t position = m_Position;
    const uint32_t remaining = count - done;
    const uint64_t cur = m_u64StartSector + position / sectorSize;
    const uint64_t off = position % sectorSize;
    // The sector holding the byte just after the request.
    const uint64_t last = m_u64StartSector + (position + remaining) / sectorSize;
    uint64_t len = 0;
    if (InBlock(cur) && last > cur) {
      const uint64_t blockEnd = m_pBlock->firstSector + static_cast<uint64_t>(m_pBlock->sectorCount);
      // Only sectors before last are copied here. With 512-byte sectors, position 500 and count
      // 600, last is two sectors on, so 524 bytes come from the block and the other 76 go through
      // the cache.
      len = (std::min(last, blockEnd) - cur) * sectorSize - off;
      len = std::min<uint64_t>(len, remaining);
      std::memcpy(out + done, m_pBlock->data + (cur - m_pBlock->firstSector) * sectorSize + off, len);
    } else if (m_CacheStart != kNoCache && position >= m_CacheStart && position < m_CacheStart + m_CacheLength) {
      len = std::min<uint64_t>(m_CacheStart + m_CacheLength - position, remaining);
      std::memcpy(out + done, m_Cache + (position - m_CacheStart), len);
    } else {
      FillCache(cur, position - off);
      continue;
    }
    done += static_cast<uint32_t>(len);
    m_Position += static_cast<uint32_t>(len);
  }
  if (done != count) {
    RawTrace("Read file failed(%u, %u)!\r\n", done, count);
    return false;
  }
  return true;
}

uint8_t KRawFileReader::ReadByte() {
  uint8_t value = 0;
  return Read(&value, 1) ? value : 0;
}

bool KRawFileReader::Seek(uint32_t offset) {
  m_Position = offset;
  return true;
}

bool KRawFileReader::Skip(int32_t delta) {
  // The cast lets a negative delta step back: -4 from 10 gives 6, while -4 from 2 wraps to
  // 4294967294, where Read refuses two bytes or more.
  m_Position += static_cast<uint32_t>(delta);
  return true;
}
