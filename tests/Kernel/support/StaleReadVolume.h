// A volume over a disc image whose reads of one sector fail after leaving stale bytes
// where that sector goes, as a driver may hand back a buffer it never filled: a
// reader that parses what a failed read left finds those bytes.
#pragma once

#include <cstring>
#include <vector>

#include "Kernel/support/TestImageVolume.h"

namespace testsupport {

class StaleReadVolume : public TestImageVolume {
 public:
  using TestImageVolume::TestImageVolume;

  bool failing = false;     // off while a test lets the sector read, as during a scan
  u64 failingSector = 0;
  std::vector<u8> stale;    // one sector of bytes a failed read leaves behind

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    const int result = TestImageVolume::ReadSectors(firstSector, buffer, count);
    if (!failing || failingSector < firstSector || failingSector - firstSector >= count) return result;
    if (stale.size() == kSectorBytes) {
      std::memcpy(static_cast<u8*>(buffer) + (failingSector - firstSector) * kSectorBytes, stale.data(),
                  kSectorBytes);
    }
    return kUnreadableResult;
  }
};

}  // namespace testsupport
