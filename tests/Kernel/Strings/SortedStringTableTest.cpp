/*
 * Checks the lookup of a text by id in a table sorted by id, and the compile-time test that a
 * table is in that order.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Kernel/Strings/SortedStringTable.h"

namespace {

// Negative ids, gaps and INT_MAX put the search's edges to the test.
constexpr StringEntry kTable[] = {{-5, "minus five"}, {1, "one"}, {2, "two"}, {40, "forty"}, {INT_MAX, "max"}};

TEST(SortedStringTable, FindsEveryIdAndNothingBetweenOrBeyond) {
  const struct {
    int id;
    const char* text;  // null: not in the table
  } cases[] = {
      {-5, "minus five"}, {1, "one"},   {2, "two"},    {40, "forty"}, {INT_MAX, "max"},
      {INT_MIN, nullptr}, {-6, nullptr}, {0, nullptr}, {3, nullptr},  {39, nullptr}, {41, nullptr},
  };
  for (const auto& c : cases) {
    const char* text = FindStringById(kTable, c.id);
    if (c.text) {
      EXPECT_STREQ(text, c.text) << c.id;
    } else {
      EXPECT_EQ(text, nullptr) << c.id;
    }
  }
  // An empty table gives null as well.
  EXPECT_EQ(FindStringById({}, 1), nullptr);
}

TEST(SortedStringTable, TellsAnOrderedTableFromARepeatOrAStepBack) {
  static_assert(IsSortedById(kTable));
  constexpr StringEntry repeat[] = {{1, "a"}, {1, "b"}};
  constexpr StringEntry back[] = {{1, "a"}, {3, "b"}, {2, "c"}};
  // Ids must rise strictly: an equal neighbour fails just as a smaller one does.
  static_assert(!IsSortedById(repeat));
  static_assert(!IsSortedById(back));
  static_assert(IsSortedById(std::span<const StringEntry>{}));
}

}  // namespace
