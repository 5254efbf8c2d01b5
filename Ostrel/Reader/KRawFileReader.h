// A byte stream over the medium from a chosen sector, for recognisers whose headers run
// past the sector, or past the block, they were found in. Bytes inside the current block
// come from the block; the rest are read from the block's volume into an 8 KiB cache.
#pragma once

#include <cstdint>

#include "RawScanBlock.h"

class KRawFileReader {
 public:
  // The cache window in stream bytes.
  static constexpr uint32_t kCacheWindowBytes = 8192;

  // The block is borrowed: the reader must not outlive the scan call that received it.
  KRawFileReader(const RawScanBlock* block, uint64_t startSector);
  virtual ~KRawFileReader() = default;
  KRawFileReader(const KRawFileReader&) = delete;
  KRawFileReader& operator=(const KRawFileReader&) = delete;

  // Copies count bytes from the current position and moves past what was copied. True
  // when all of them were delivered. Unreadable sectors read as zeros.
  bool Read(void* buffer, uint32_t count);
  // One byte; 0 when it cannot be read.
  uint8_t ReadByte();
  // Sets the position; a later Read decides whether it is usable.
  bool Seek(uint32_t offset);
  // Moves the position by delta, wrapping at 32 bits.
  bool Skip(int32_t delta);
  uint32_t Tell() const { return m_Position; }

 private:
  // The volume delivers 2048-byte sectors even when the block states smaller ones, so
  // the buffer holds a window of those too.
  static constexpr uint32_t kCacheCapacity = kCacheWindowBytes / 512 * kRawVolumeSectorBytes;
  static constexpr uint64_t kNoCache = UINT64_MAX;

  // Sectors of the stated size in one cache window; 0 when none fits.
  uint32_t WindowSectors() const;
  void FillCache(uint64_t sector, uint64_t streamOffset);
  bool InBlock(uint64_t sector) const;

  const RawScanBlock* m_pBlock;
  uint64_t m_u64StartSector;
  uint32_t m_Position = 0;
  uint64_t m_CacheStart = kNoCache;
  uint32_t m_CacheLength = 0;
  uint8_t m_Cache[kCacheCapacity] = {};
};
