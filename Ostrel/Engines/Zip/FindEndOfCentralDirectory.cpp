/*
 * Searches a buffer byte by byte for a ZIP end record, comparing one byte first so the two 32-bit
 * loads run only where it matches.
 */
#include "Engines/Zip/FindEndOfCentralDirectory.h"

#include "Engines/Common/KCandidateReader.h"

bool FindEndOfCentralDirectory(const uint8_t* bytes, uint32_t length, uint32_t* end) {
  if (!bytes) return false;
  for (uint32_t q = 0; uint64_t{q} + 8 < length; ++q) {
    if (bytes[q] != 0x50) continue;
    if (LoadU32(bytes + q, false) == kZipEndRecordSignature && LoadU32(bytes + q + 4, false) == 0) {
      if (end) *end = q + kZipEndRecordBytes;
      return true;
    }
  }
  return false;
}
