/*
 * Exercises a file stream held in memory: seeking, reading, replacing its data, and its name in
 * 8-bit and UTF-16 form. The tests fill a stream with SetData, move it with Seek and compare what
 * Read returns with the source bytes. Seek and Read answer 1 for success, 2 for a bad argument and
 * 4 for out of range, while SetData answers 1 or 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Kernel/Stream/KMemoryFileStream.h"

namespace {

// The values run 1, 8, 15 and so on; in the lengths used here none repeats or equals the 0 and
// 0xEE fillers, so a byte from the wrong place is noticed.
std::vector<u8> Bytes(int n) {
  std::vector<u8> bytes(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = static_cast<u8>(i * 7 + 1);
  return bytes;
}

TEST(FileStreamSeek, MovesWithinTheFileAndRefusesTheRest) {
  // Each row starts from position 4 of a 10-byte file.
  constexpr i64 kUntouched = -777;
  // Origin 0 counts from the start, 1 from the current position and 2 from the end. From position
  // 4, origin 1 with -5 gives -1 and is refused with 4, yet newPos still receives the unchanged
  // position. An unknown origin gives 2 and leaves newPos unwritten.
  const struct {
    int origin;
    i64 offset;
    int result;
    i64 newPos;
    i64 positionAfter;
  } cases[] = {
      {0, 0, 1, 0, 0},
      {0, 10, 1, 10, 10},  // the end of the file is a valid position
      {0, 11, 4, 4, 4},
      {0, -1, 4, 4, 4},
      {1, 3, 1, 7, 7},
      {1, -4, 1, 0, 0},
      {1, -5, 4, 4, 4},
      {2, 0, 1, 10, 10},
      {2, 1, 4, 4, 4},
      {2, -10, 1, 0, 0},
      {1, INT64_MAX, 4, 4, 4},  // would overflow
      {2, INT64_MIN, 4, 4, 4},
      {3, 0, 2, kUntouched, 4},
      {-1, 0, 2, kUntouched, 4},
  };
  const std::vector<u8> data = Bytes(10);
  for (const auto& c : cases) {
    KMemoryFileStream stream("f", nullptr);
    ASSERT_EQ(stream.SetData(data.data(), 10), 1);
    ASSERT_EQ(stream.Seek(0, 4, nullptr), 1);
    i64 newPos = kUntouched;
    EXPECT_EQ(stream.Seek(c.origin, c.offset, &newPos), c.result) << c.origin << " " << c.offset;
    EXPECT_EQ(newPos, c.newPos) << c.origin << " " << c.offset;
    // A move of 0 from the current position reads the position without changing it.
    i64 now = -1;
    ASSERT_EQ(stream.Seek(1, 0, &now), 1);
    EXPECT_EQ(now, c.positionAfter) << c.origin << " " << c.offset;
  }
}

TEST(MemoryFileStream, ReadStopsAtTheEndWithOutOfRange) {
  const std::vector<u8> data = Bytes(10);
  KMemoryFileStream stream("ten.bin", nullptr);
  ASSERT_EQ(stream.SetData(data.data(), 10), 1);

  u8 out[16] = {};
  u64 done = 99;
  EXPECT_EQ(stream.Read(out, 6, &done), 1);
  EXPECT_EQ(done, 6u);
  EXPECT_EQ(0, std::memcmp(out, data.data(), 6));

  ASSERT_EQ(stream.Seek(0, 8, nullptr), 1);
  std::memset(out, 0xEE, sizeof(out));
  // Only 2 of the 5 bytes lie between position 8 and the end at 10: they are delivered, counted in
  // done, and the result is still 4.
  EXPECT_EQ(stream.Read(out, 5, &done), 4);
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(out[0], data[8]);
  EXPECT_EQ(out[1], data[9]);
  EXPECT_EQ(out[2], 0xEE);

  EXPECT_EQ(stream.Read(out, 5, &done), 4);
  EXPECT_EQ(done, 0u);
  // A null buffer is reported as 2 even at the end of the file, where any other read gives 4.
  EXPECT_EQ(stream.Read(nullptr, 5, &done), 2);
}

TEST(MemoryFileStream, SetDataKeepsThePositionAndAShorterFileReadsNothingPastIt) {
  const std::vector<u8> data = Bytes(10);
  KMemoryFileStream stream("f", nullptr);
  ASSERT_EQ(stream.SetData(data.data(), 10), 1);
  ASSERT_EQ(stream.Seek(0, 9, nullptr), 1);
  // Position 9 now lies past the new size of 3, so size minus position would be negative; the read
  // must give 0 bytes.
  ASSERT_EQ(stream.SetData(data.data(), 3), 1);
  u64 size = 0;
  stream.GetSize(&size);
  EXPECT_EQ(size, 3u);
  u8 out[4];
  u64 done = 99;
  EXPECT_EQ(stream.Read(out, 4, &done), 4);
  EXPECT_EQ(done, 0u);
}

TEST(MemoryFileStream, SetDataRefusesLengthsTheBufferCannotHold) {
  // Each length would lose its high bits on the way into a 32-bit buffer size; the
  // refusal must come before anything is copied, and leave the stream as it was.
  const std::vector<u8> data = Bytes(16);
  // Cut to 32 bits, 2^32 + 3 would become 3 and pass for a valid length, and 2^32 would become 0.
  const i64 refused[] = {-1, i64{INT_MAX} + 1, i64{1} << 32, (i64{1} << 32) + 3, INT64_MAX};
  for (i64 length : refused) {
    KMemoryFileStream stream("f", nullptr);
    ASSERT_EQ(stream.SetData(data.data(), 4), 1);
    EXPECT_EQ(stream.SetData(data.data(), length), 0) << length;
    u64 size = 0;
    stream.GetSize(&size);
    EXPECT_EQ(size, 4u) << length;
    u8 out[4] = {};
    u64 done = 0;
    EXPECT_EQ(stream.Read(out, 4, &done), 1);
    EXPECT_EQ(0, std::memcmp(out, data.data(), 4));
  }
  KMemoryFileStream stream("f", nullptr);
  EXPECT_EQ(stream.SetData(nullptr, 4), 0);
  // Null is accepted when there is nothing to copy.
  EXPECT_EQ(stream.SetData(nullptr, 0), 1);
}

TEST(FileStreamName, KeepsTheTextAndItsUtf16Form) {
  KMemoryFileStream stream("Résumé €.txt", nullptr);
  EXPECT_STREQ(stream.GetNameA(), "Résumé €.txt");
  EXPECT_EQ(std::u16string(stream.GetNameW()), u"Résumé €.txt");
  std::string copy;
  EXPECT_EQ(stream.GetName(&copy), 1);
  EXPECT_EQ(copy, "Résumé €.txt");

  // A shorter name after a longer one leaves no trace of the first.
  stream.SetName("a\xF0\x9F\x98\x80" "b");  // a, U+1F600, b
  // U+1F600 takes two UTF-16 units, so the name has four.
  EXPECT_EQ(std::u16string(stream.GetNameW()), u"a\U0001F600b");
  stream.SetName("x\xFFy");  // a byte that is no UTF-8
  // The bad byte turns into one underscore and the text after it is kept.
  EXPECT_EQ(std::u16string(stream.GetNameW()), u"x_y");
}

TEST(FileStreamName, Utf16FormHoldsAtMost519Units) {
  KMemoryFileStream stream(std::string(600, 'n'), nullptr);
  const char16_t* wide = stream.GetNameW();
  EXPECT_EQ(std::u16string(wide).size(), 519u);
  // Index 519 holds the terminator, so the text and its end take 520 units.
  EXPECT_EQ(wide[519], 0);
  EXPECT_EQ(std::string(stream.GetNameA()).size(), 600u);

  // A surrogate pair that would straddle the limit is left out whole.
  std::string name(518, 'n');
  // 518 units and a pair make 520, one over the limit, so the result stops at 518.
  name += "\xF0\x9F\x98\x80";
  stream.SetName(name);
  EXPECT_EQ(std::u16string(stream.GetNameW()), std::u16string(518, u'n'));
}

}  // namespace
