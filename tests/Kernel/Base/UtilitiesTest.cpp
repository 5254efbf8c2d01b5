/*
 * Checks the base helpers, mostly through tables of input and expected result. The rows are
 * checked with EXPECT, so one failing row doesn't hide the rows after it. The byte buffer is
 * checked as one sequence instead, since its later steps depend on the block allocated before.
 */
#include <gtest/gtest.h>

#include "Kernel/Base/ByteBuffer.h"
#include "Kernel/Base/Utilities.h"

namespace {

// The unit follows the raw byte count, not the rounded text: 1048575 is one byte short of 1 MB, so
// it prints as 1024.00KB. A negative count prints in bytes.
TEST(FormatSize, PicksTheUnitByThresholds) {
  const struct {
    i64 bytes;
    const char* text;
  } cases[] = {
      {0, "0B"},
      {1023, "1023B"},
      {1024, "1.00KB"},
      {1048575, "1024.00KB"},
      {1048576, "1.00MB"},
      {i64{1} << 30, "1.00GB"},
      {i64{5} << 30, "5.00GB"},
      {-1, "-1B"},
  };
  for (const auto& c : cases) {
    std::string text;
    FormatSize(c.bytes, &text);
    EXPECT_EQ(text, c.text) << c.bytes;
  }
}

TEST(MatchFileMask, MatchesAsFileMasksDo) {
  const struct {
    const char* name;
    const char* mask;
    int caseSensitive;
    int expected;
  } cases[] = {
      {"anything.txt", "*", 0, 1},
      {"", "*", 0, 1},
      {"", "***", 0, 1},
      {"name", "", 0, 0},
      {"photo.jpg", "*.JPG", 0, 1},
      {"x.jpg.old", "*.jpg", 0, 1},
      {"photo1.jpg", "PHOTO*", 0, 1},
      {"photo1.jpg", "PHOTO*", 1, 0},
      {"abc", "a?c", 0, 1},
      {"abcd", "a?c", 0, 0},
      {"ab", "a?c", 0, 0},
      {"abc", "*c", 0, 1},
      {"abc", "*d", 0, 0},
      {"readme.txt", "r*m*.t?t", 0, 1},
      {"readme.txt", "r**.txt", 0, 1},
      {"xreadme", "r*", 0, 0},
      {"aXbXc", "a*b*c", 0, 1},
      {"acb", "a*b*c", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchFileMask(c.name, c.mask, c.caseSensitive), c.expected)
        << "name '" << c.name << "' mask '" << c.mask << "'";
  }
}

TEST(TrimBlanks, RemovesOnlyOuterBlanksAndTabs) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"  PIONEER  ", "PIONEER"}, {"\tDVD RW\t ", "DVD RW"}, {"   ", ""}, {"", ""},
               {"a b", "a b"}};
  for (const auto& c : cases) {
    std::string text = c.in;
    TrimBlanks(&text);
    EXPECT_EQ(text, c.out);
  }
}

TEST(ByteBuffer, SetByteStaysInsideAndAllocateReplaces) {
  CByteBuffer buffer;
  ASSERT_NE(buffer.Allocate(4), nullptr);
  for (int i = 0; i < 4; ++i) buffer.SetByte(i, 7);
  // Indexes just outside 0 to 3 must be ignored; the loop below finds the four bytes still 7.
  buffer.SetByte(-1, 1);
  buffer.SetByte(4, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*buffer.GetAt(i), 7);
  EXPECT_EQ(buffer.GetSize(), 4);

  // A refused size still drops the old block, so the Free below finds nothing to release.
  EXPECT_EQ(buffer.Allocate(-5), nullptr);
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetSize(), 0);
  EXPECT_EQ(buffer.Free(), 0);
}

TEST(GetWindowsVersion, AnswersTheNtFamily) { EXPECT_EQ(GetWindowsVersion(), 2); }

}  // namespace
