// The range set behind what a job remembers of a drive and what a save tallies of a
// file's zeros: ranges merge on insertion, so it stays as small as what it holds is
// contiguous; removal splits them; and each query answers from any position.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Kernel/Base/RangeSet.h"

namespace {

using Ranges = std::vector<std::pair<u64, u64>>;
constexpr u64 kNone = KRangeSet::kNone;

// Lists the held ranges in order by asking again from the end of the last one. Ranges that touch
// but were not merged would come out as two entries, so comparing the lists also checks merging.
Ranges Walk(const KRangeSet& set) {
  Ranges ranges;
  for (u64 at = 0;;) {
    const KRangeSet::Range next = set.NextFrom(at);
    if (next.begin == kNone) return ranges;
    ranges.emplace_back(next.begin, next.end);
    at = next.end;
  }
}

TEST(RangeSet, RangesMergeWhenTheyOverlapOrTouch) {
  // Ranges go in as first and count but are compared as begin and end, the end not included: {10,
  // 5} is held as {10, 15}. Near the top the end is cut at kNone, so {kNone - 4, 10} keeps four
  // numbers and nothing can be added at kNone itself.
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
      {"at the end of the numbers", {{kNone - 4, 10}}, {{kNone - 4, kNone}}},
      {"past the end of the numbers", {{kNone, 10}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KRangeSet set;
    for (const auto& [first, count] : c.added) set.Add(first, count);
    EXPECT_EQ(Walk(set), c.held);
    // The set's own count must match too, so no empty or unmerged range is left behind.
    EXPECT_EQ(set.RangeCount(), c.held.size());
  }
}

TEST(RangeSet, RemovingCutsAndSplitsRanges) {
  // Removal also takes first and count: {15, 20} takes out 15 to 34, which leaves {10, 15} of the
  // first range and {35, 40} of the second.
  const struct {
    const char* what;
    Ranges removed;  // first, count, from {10, 20} and {30, 40}
    Ranges held;
  } cases[] = {
      {"the middle of one", {{14, 2}}, {{10, 14}, {16, 20}, {30, 40}}},
      {"its start", {{8, 4}}, {{12, 20}, {30, 40}}},
      {"its end", {{18, 5}}, {{10, 18}, {30, 40}}},
      {"a whole one", {{10, 10}}, {{30, 40}}},
      {"across two", {{15, 20}}, {{10, 15}, {35, 40}}},
      {"between them", {{20, 10}}, {{10, 20}, {30, 40}}},
      {"everything", {{0, 100}}, {}},
      {"nothing", {{12, 0}}, {{10, 20}, {30, 40}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    KRangeSet set;
    set.Add(10, 10);
    set.Add(30, 10);
    for (const auto& [first, count] : c.removed) set.Remove(first, count);
    EXPECT_EQ(Walk(set), c.held);
  }
}

TEST(RangeSet, QueriesFromAnyPosition) {
  KRangeSet set;
  set.Add(10, 5);
  set.Add(30, 5);
  // NextFrom gives the whole range holding the position, or else the next one. LastBefore gives
  // the last range that begins below it: none at 10, but {10, 15} at 11. Position 15 is already
  // outside the first range.
  const struct {
    u64 at;
    KRangeSet::Range next, lastBefore;
    bool contains;
  } cases[] = {
      {0, {10, 15}, {kNone, kNone}, false},  {10, {10, 15}, {kNone, kNone}, true},
      {11, {10, 15}, {10, 15}, true},        {14, {10, 15}, {10, 15}, true},
      {15, {30, 35}, {10, 15}, false},       {31, {30, 35}, {30, 35}, true},
      {34, {30, 35}, {30, 35}, true},        {35, {kNone, kNone}, {30, 35}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(set.NextFrom(c.at).begin, c.next.begin);
    EXPECT_EQ(set.NextFrom(c.at).end, c.next.end);
    EXPECT_EQ(set.LastBefore(c.at).begin, c.lastBefore.begin);
    EXPECT_EQ(set.LastBefore(c.at).end, c.lastBefore.end);
    EXPECT_EQ(set.Contains(c.at), c.contains);
  }
  EXPECT_EQ(set.CountIn(0, 100), 10u);
  // From 12 up to but not including 32 there are 12, 13, 14 and 30, 31, which makes 5.
  EXPECT_EQ(set.CountIn(12, 32), 5u);
  EXPECT_EQ(set.CountIn(15, 30), 0u);
  EXPECT_EQ(set.CountIn(0, kNone), 10u);
  // A cleared set must answer like a new one, with kNone for no range.
  set.Clear();
  EXPECT_EQ(set.NextFrom(0).begin, kNone);
  EXPECT_EQ(set.CountIn(0, kNone), 0u);
  EXPECT_EQ(set.RangeCount(), 0u);
}

}  // namespace
