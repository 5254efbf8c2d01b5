// A test volume that adds up the time its reads take, for benches that report the
// readers' sieving apart from the reading: a sector pass timed whole, less readTime.
#pragma once

#include <chrono>

#include "Kernel/Base/Types.h"

template <typename Volume, typename Clock = std::chrono::steady_clock>
class TimedReads final : public Volume {
 public:
  using Volume::Volume;

  int ReadSectors(u64 firstSector, void* buffer, u32 count) noexcept override {
    const auto start = Clock::now();
    const int result = Volume::ReadSectors(firstSector, buffer, count);
    readTime += Clock::now() - start;
    return result;
  }

  typename Clock::duration readTime{};
};
