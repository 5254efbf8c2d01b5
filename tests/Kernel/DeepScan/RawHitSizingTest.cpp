#include <gtest/gtest.h>

#include "Kernel/DeepScan/RawHitSizing.h"

namespace {

constexpr RawSizeLimits kCamera{0xA00000, 0x2000000};
constexpr RawSizeLimits kCasio{0xA00000, 0x1400000};
constexpr RawSizeLimits kUnbounded = kRawNoSizeLimits;

TEST(RawHitSizing, SizeBeforeNextHitIsTheGapWithinTheLimits) {
  // Expected values: gap in sectors x 2048, then raised to the minimum, then
  // lowered to the maximum.
  const struct {
    u64 open;
    u64 next;
    u32 bytesPerSector;
    RawSizeLimits limits;
    i64 expected;
  } cases[] = {
      {1000, 1100, 2048, kCamera, 0xA00000},           // 204,800 raised to 10 MiB
      {1000, 30000, 2048, kCamera, 0x2000000},         // 59,392,000 lowered to 32 MiB
      {1000, 7000, 2048, kCamera, 6000LL * 2048},      // 12,288,000 within the limits
      {1000, 12000, 2048, kCasio, 0x1400000},          // Casio's 20 MiB maximum
      {1000, 1001, 2048, kUnbounded, 2048},
      {0, 1, 512, kUnbounded, 512},
      {5, 5, 2048, kUnbounded, 0},                     // not after it: no gap
      {5, 5, 2048, kCamera, 0xA00000},
      {9, 5, 2048, kUnbounded, 0},                     // before it: never negative
      {0, UINT64_MAX, 2048, kUnbounded, INT64_MAX},    // saturates, never wraps
      {0, UINT64_MAX, 2048, kCamera, 0x2000000},
      {1000, 1100, 0, kUnbounded, 0},
      {1, 3, 2048, RawSizeLimits{-50, INT64_MAX}, 4096},
      {1, 3, 2048, RawSizeLimits{0, -1}, 0},           // a negative maximum gives 0
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SizeOpenHitBeforeNext(c.open, c.next, c.bytesPerSector, c.limits), c.expected)
        << c.open << " -> " << c.next << " x " << c.bytesPerSector;
  }
}

TEST(RawHitSizing, SizeAtEndRunsToTheEndOfTheMediumWithoutMinimum) {
  const struct {
    u64 open;
    u64 total;
    u32 bytesPerSector;
    RawSizeLimits limits;
    i64 expected;
  } cases[] = {
      {99000, 100000, 2048, kCamera, 2048000},   // no minimum at the end
      {0, 100000, 2048, kCamera, 0x2000000},
      {99999, 100000, 2048, kUnbounded, 2048},
      {0, 100000, 2048, kUnbounded, 100000LL * 2048},
      {100000, 100000, 2048, kUnbounded, 0},     // starts at the end
      {200000, 100000, 2048, kCamera, 0},        // starts past the end: never negative
      {0, UINT64_MAX, 2048, kUnbounded, INT64_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SizeOpenHitAtEnd(c.open, c.total, c.bytesPerSector, c.limits), c.expected)
        << c.open << " of " << c.total;
  }
}

TEST(RawHitSizing, OnlyAFileBeginningLaterEndsAnOpenFile) {
  EXPECT_TRUE(EndsOpenHit(1000, 1001));
  EXPECT_FALSE(EndsOpenHit(1000, 1000));
  EXPECT_FALSE(EndsOpenHit(1000, 999));
  EXPECT_FALSE(EndsOpenHit(UINT64_MAX, 0));
}

}  // namespace
