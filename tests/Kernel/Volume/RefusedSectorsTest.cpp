// The refused ranges a job remembers: merged on insertion, so that the memory stays as
// small as the damage is contiguous, and found from any sector.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Kernel/Volume/RefusedSectors.h"

namespace {

using Ranges = std::vector<std::pair<u64, u64>>;

// Each step restarts at the exclusive end of the range just found, so two touching ranges left
// unmerged would show up as two entries. The loop ends only when a begin of kNone comes back,
// which must also happen when the search starts at kNone itself, as in the last case of the merge
// test.
Ranges Walk(const KRefusedSectors& refused) {
  Ranges ranges;
  for (u64 at = 0;;) {
    const KRefusedSectors::Range next = refused.NextFrom(at);
    if (next.begin == KRefusedSectors::kNone) return ranges;
    ranges.emplace_back(next.begin, next.end);
    at = next.end;
  }
}

TEST(RefusedSectors, RangesMergeWhenTheyOverlapOrTouch) {
  const struct {
    const char* what;
    Ranges added;  // first, count
    Ranges held;   // begin, end
  } cases[] = {
      {"apart", {{10, 5}, {30, 5}}, {{10, 15}, {30, 35}}},
      {"touching after", {{10, 5}, {15, 5}}, {{10, 20}}},
      {"touching before", {{15, 5}, {10, 5}}, {{10, 20}}},
      {"inside", {{10, 20}, {12, 3}}, {{10, 30}}},
      {"covering several", {{10, 2}, {20, 2}, {30, 2}, {5, 40}}, {{5, 45}}},
      {"bridging two", {{10, 5}, {20, 5}, {15, 5}}, {{10, 25}}},
      {"overlapping the start", {{20, 10}, {15, 10}}, {{15, 30}}},
      {"empty", {{10, 0}}, {}},
      {"at the end of the numbers", {{KRefusedSectors::kNone - 4, 10}}, {{KRefusedSectors::kNone - 4, KRefusedSectors::kNone}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KRefusedSectors refused;
    // Add takes a count, not an end: {10, 5} is held as [10, 15). For kNone - 4 with count 10 the
    // sum would wrap around, so the expected end stops at kNone.
    for (const auto& [first, count] : c.added) refused.Add(first, count);
    EXPECT_EQ(Walk(refused), c.held);
    EXPECT_EQ(refused.RangeCount(), c.held.size());
  }
}

TEST(RefusedSectors, TheNextRangeFromAnySector) {
  KRefusedSectors refused;
  refused.Add(10, 5);
  refused.Add(30, 5);
  const struct {
    u64 from, begin, end;
  } cases[] = {{0, 10, 15}, {10, 10, 15}, {14, 10, 15}, {15, 30, 35}, {34, 30, 35},
               {35, KRefusedSectors::kNone, KRefusedSectors::kNone}};
  // Sector 14 is the last one inside [10, 15) and still finds that range, while 15 is its
  // exclusive end and moves on to [30, 35).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const KRefusedSectors::Range next = refused.NextFrom(c.from);
    EXPECT_EQ(next.begin, c.begin);
    EXPECT_EQ(next.end, c.end);
  }
  refused.Clear();
  EXPECT_EQ(refused.NextFrom(0).begin, KRefusedSectors::kNone);
}

}  // namespace
