// Reads the bytes of one candidate file by offset from its first sector. Bytes that lie
// in the block being scanned are copied from it; the rest come through the candidate's
// block reader and its cache, so sectors the host has already read are not fetched
// from the volume a second time.
#pragma once

#include <cstdint>

#include "RawScanBlock.h"
#include "Reader/KRawFileReader.h"

class KCandidateReader {
 public:
  // The block is borrowed, as by the block reader.
  KCandidateReader(const RawScanBlock* block, uint64_t startSector);

  // Copies count bytes from the candidate's byte offset into buffer. Bytes that could
  // not be delivered read as zero; true when every byte was delivered. Offsets past
  // what the block reader addresses (4 GiB) are never delivered.
  bool ReadAt(uint64_t offset, void* buffer, uint32_t count);

  uint16_t ReadU16At(uint64_t offset, bool bigEndian);
  uint32_t ReadU32At(uint64_t offset, bool bigEndian);

  uint64_t GetStartSector() const { return m_u64StartSector; }

 private:
  bool InBlock(uint64_t sector) const;

  const RawScanBlock* m_pBlock;
  uint64_t m_u64StartSector;
  KRawFileReader m_Reader;
};

// Numbers in a byte order, from bytes already read.
uint16_t LoadU16(const uint8_t* bytes, bool bigEndian);
uint32_t LoadU32(const uint8_t* bytes, bool bigEndian);
uint64_t LoadU64LE(const uint8_t* bytes);
