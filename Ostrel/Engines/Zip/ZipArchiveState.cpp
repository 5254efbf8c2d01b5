/*
 * Follows one open archive at a time, adding up its bytes until an end record or a new header
 * closes it, and appends it to the cache only if it is large enough.
 */
#include "Engines/Zip/ZipArchiveState.h"

#include <algorithm>

#include "Engines/Zip/FindEndOfCentralDirectory.h"

void KZipArchiveState::Reset() {
  m_Cache.Reset();
  Close();
  m_u64StartSector = 0;
  m_s64MaxFileSize = kDefaultMaxFileSize;
}

void KZipArchiveState::Close() {
  m_bInFile = 0;
  m_s64Accumulated = 0;
}

void KZipArchiveState::KeepIfLargeEnough(int32_t kind) {
  if (m_s64Accumulated >= kMinReportedSize) {
    m_Cache.Append(m_u64StartSector, std::min(m_s64Accumulated, m_s64MaxFileSize), kind);
  }
}

void KZipArchiveState::OpenAt(uint64_t startSector, int32_t kindOfOpen) {
  // The old archive is kept before its start and count are overwritten below.
  if (IsInFile()) KeepIfLargeEnough(kindOfOpen);
  m_bInFile = 1;
  m_u64StartSector = startSector;
  m_s64Accumulated = 0;
}

bool KZipArchiveState::FollowSector(const uint8_t* sector, uint32_t sectorSize, int32_t kind) {
  uint32_t end = 0;
  if (FindEndOfCentralDirectory(sector, sectorSize, &end)) {
    // With two 512-byte sectors counted and end at 100, the size is 1124.
    m_s64Accumulated += end;
    KeepIfLargeEnough(kind);
    Close();
    return true;
  }
  m_s64Accumulated += sectorSize;
  return false;
}
