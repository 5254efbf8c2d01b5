// A one-track optical volume over bytes in memory, for the fuzz targets that hand a
// reader a whole (small, hostile) medium: the tests' memory volume with the fuzz
// drive's name and one data track over the whole medium.
#pragma once

#include "Kernel/support/MemoryVolume.h"

namespace fuzzing {

class FuzzVolume final : public testsupport::MemoryVolume {
 public:
  // The medium is leadingZeroSectors zeroed sectors, then bytes, padded to whole sectors.
  FuzzVolume(const u8* bytes, size_t size, u32 leadingZeroSectors = 0)
      : MemoryVolume(bytes, size, leadingZeroSectors) {
    Describe();
  }
  // The caller's whole sectors, read in place: no copy of a large medium per input.
  explicit FuzzVolume(const std::vector<u8>* bytesInPlace) : MemoryVolume(bytesInPlace) { Describe(); }

 private:
  void Describe() {
    name = "F:";
    description = "Fuzz Drive";
    tracks = {{0, static_cast<i64>(SectorCount()), 0}};
  }
};

}  // namespace fuzzing
