/*
 * Checks that known ids give their texts and unknown ones an empty string, never null.
 */
#include <gtest/gtest.h>

#include <climits>

#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"

namespace {

TEST(StringTable, GivesTheEngineItsTextsAndEmptyTextForUnknownIds) {
  const struct {
    int id;
    const char* text;
  } cases[] = {
      {kStrLostFiles, "Lost Files"}, {kStrMyDevice, "My Device"}, {kStrUnidentified, "Unidentified"},
      {0, ""}, {-1, ""}, {2075, ""}, {INT_MAX, ""}, {INT_MIN, ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(LoadEngineString(c.id), c.text) << c.id;
  // Pins the numbers themselves; 2075 above is the unknown id just below this one.
  EXPECT_EQ(kStrLostFiles, 2076);
  EXPECT_EQ(kStrMyDevice, 148);
}

}  // namespace
