/*
 * Serves reads at byte offsets of a candidate by cutting each request where the scanned block
 * begins or ends. Pieces inside the block are copied from memory, and the others go through the
 * block reader. The integer helpers ignore ReadAt's result and rely on its zero fill, so a failed
 * read gives a number made of the bytes that arrived and zeros.
 */
#include "Engines/Common/KCandidateReader.h"

#include <algorithm>
#include <cstring>

namespace {

// The block reader's offsets are 32-bit.
constexpr uint64_t kReaderEnd = uint64_t{UINT32_MAX} + 1;

}  // namespace

KCandidateReader::KCandidateReader(const RawScanBlock* block, uint64_t startSector)
    : m_pBlock(block), m_u64StartSector(startSector), m_Reader(block, startSector) {}

bool KCandidateReader::InBlock(uint64_t sector) const {
  return m_pBlock && m_pBlock->data && m_pBlock->sectorCount > 0 && sector >= m_pBlock->firstSector &&
         sector - m_pBlock->firstSector < static_cast<uint64_t>(m_pBlock->sectorCount);
}

bool KCandidateReader::ReadAt(uint64_t offset, void* buffer, uint32_t count) {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (count == 0) return true;
  if (!out) return false;
  std::memset(out, 0, count);
  // A null block counts as sector size 0 and returns here, so the loop may use m_pBlock freely.
  const uint64_t sectorSize = m_pBlock ? m_pBlock->sectorSize : 0;
  if (sectorSize == 0 || offset >= kReaderEnd) return false;
  uint64_t done = 0;
  while (done < count) {
    const uint64_t position = offset + done;
    const uint64_t sector = m_u64StartSector + position / sectorSize;
    const uint64_t within = position % sectorSize;
    uint64_t length = count - done;
    if (InBlock(sector)) {
      const uint64_t blockEnd = m_pBlock->firstSector + static_cast<uint64_t>(m_pBlock->sectorCount);
      // Stops at the block's end. With 512-byte sectors, a block of sectors 100 to 107 and a start
      // at 106, 1000 bytes from offset 700 begin at sector 107, byte 188: 324 bytes are copied and
      // the reader supplies the other 676.
      length = std::min(length, (blockEnd - sector) * sectorSize - within);
      std::memcpy(out + done, m_pBlock->data + (sector - m_pBlock->firstSector) * sectorSize + within, length);
    } else {
      // Up to where the block begins, when it lies ahead; the block serves the rest.
      if (InBlock(m_pBlock->firstSector) && sector < m_pBlock->firstSector) {
        length = std::min(length, (m_pBlock->firstSector - sector) * sectorSize - within);
      }
      // Keeps both casts to 32 bits exact.
      if (position + length > kReaderEnd) return false;
      m_Reader.Seek(static_cast<uint32_t>(position));
      if (!m_Reader.Read(out + done, static_cast<uint32_t>(length))) return false;
    }
    done += length;
  }
  return true;
}

uint16_t KCandidateReader::ReadU16At(uint64_t offset, bool bigEndian) {
  uint8_t bytes[2];
  ReadAt(offset, bytes, sizeof(bytes));
  return LoadU16(bytes, bigEndian);
}

uint32_t KCandidateReader::ReadU32At(uint64_t offset, bool bigEndian) {
  uint8_t bytes[4];
  ReadAt(offset, bytes, sizeof(bytes));
  return LoadU32(bytes, bigEndian);
}

uint16_t LoadU16(const uint8_t* bytes, bool bigEndian) {
  return bigEndian ? static_cast<uint16_t>(bytes[0] << 8 | bytes[1]) : static_cast<uint16_t>(bytes[1] << 8 | bytes[0]);
}

uint32_t LoadU32(const uint8_t* bytes, bool bigEndian) {
  if (bigEndian) {
    // Each byte is widened to unsigned first, since shifting a promoted int by 24 could reach the
    // sign bit.
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  }
  return uint32_t{bytes[3]} << 24 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[1]} << 8 | bytes[0];
}

uint64_t LoadU64LE(const uint8_t* bytes) { return uint64_t{LoadU32(bytes + 4, false)} << 32 | LoadU32(bytes, false); }
