// The archive a ZIP-based engine follows from sector to sector until its end record:
// where it started, the bytes counted for it so far, and the block's results.
#pragma once

#include <cstdint>

#include "Engines/Common/KEngineResultCache.h"

class KZipArchiveState {
 public:
  static constexpr int64_t kDefaultMaxFileSize = 0x1400000;
  static constexpr int64_t kMinReportedSize = 256;

  // No archive open, the cache empty, the default maximum.
  void Reset();

  bool IsInFile() const { return m_bInFile != 0; }
  uint64_t GetStartSector() const { return m_u64StartSector; }
  int64_t GetAccumulated() const { return m_s64Accumulated; }
  int64_t GetMaxFileSize() const { return m_s64MaxFileSize; }
  KEngineResultCache& Cache() { return m_Cache; }
  const KEngineResultCache& Cache() const { return m_Cache; }

  // A header ends the open archive, kept with the given kind when it reached the
  // threshold, and opens a new one at startSector.
  void OpenAt(uint64_t startSector, int32_t kindOfOpen);
  // Follows the open archive over one sector: on its end record the archive is closed
  // and kept with the given kind when it reached the threshold; otherwise the whole
  // sector is counted. Returns true when the archive ended here.
  bool FollowSector(const uint8_t* sector, uint32_t sectorSize, int32_t kind);

 private:
  void KeepIfLargeEnough(int32_t kind);
  void Close();

  int32_t m_bInFile = 0;
  uint64_t m_u64StartSector = 0;
  int64_t m_s64Accumulated = 0;
  int64_t m_s64MaxFileSize = kDefaultMaxFileSize;
  KEngineResultCache m_Cache;
};
