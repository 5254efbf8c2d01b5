// ddrescue mapfiles: parsing line by line, and which byte ranges end up readable.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Device/Emulated/DdrescueMap.h"
#include "support/TestSupport.h"

namespace {

using platform::emulated::MapBlock;
using platform::emulated::ParseMapfileText;
using platform::emulated::ParseMapNumber;
using platform::emulated::ParsedMapfile;
using platform::emulated::ReadableAreas;

TEST(MapNumber, HexAndDecimalOnly) {
  struct {
    const char* text;
    std::optional<uint64_t> value;
  } cases[] = {
      {"0", 0},
      {"2048", 2048},
      {"0x800", 2048},
      {"0X1f", 31},
      {"0x7FFFFFFFFFFFFFFF", 0x7FFFFFFFFFFFFFFFull},
      {"9223372036854775807", 9223372036854775807ull},
      {"0x8000000000000000", std::nullopt},  // past 63 bits
      {"9223372036854775808", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"0x", std::nullopt},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"12k", std::nullopt},
      {"0x1g", std::nullopt},
      {"+", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMapNumber(c.text), c.value) << c.text;
}

TEST(MapfileParse, LinesAsDdrescueWritesThem) {
  ParsedMapfile map = ParseMapfileText(
      "# Mapfile. Created by GNU ddrescue version 1.27\n"
      "# Command line: ddrescue /dev/sr0 disc.iso disc.iso.map\n"
      "# current_pos  current_status  current_pass\n"
      "0x00120000     *               2\n"
      "#      pos        size  status\n"
      "0x00000000  0x00010000  +\n"
      "0x00010000  0x00000800  -\n"
      "65536+2048  4096  +\n"        // not a number: ignored
      "71680  4096  /\n"
      "0x00013800  0x00001000  *\n"
      "0x00014800  0x00001000  ?\n"
      "0x00015800  0x00001000  x\n"  // unknown status: ignored
      "0x00016800  0x00000000  +\n"  // empty block: ignored
      "0x00016800  0x00001000\n"     // missing status: ignored
      "0x7FFFFFFFFFFFFFFF  0x10  +\n"  // runs past 63 bits: ignored
      "   0x00017800\t0x1000\t+   \r\n"
      "\n");
  EXPECT_TRUE(map.sawStatusLine);
  EXPECT_EQ(map.ignoredLines, 5u);
  const std::vector<std::tuple<uint64_t, uint64_t, char>> expected = {
      {0x0, 0x10000, '+'}, {0x10000, 0x800, '-'}, {71680, 4096, '/'},
      {0x13800, 0x1000, '*'}, {0x14800, 0x1000, '?'}, {0x17800, 0x1000, '+'}};
  ASSERT_EQ(map.blocks.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::make_tuple(map.blocks[i].position, map.blocks[i].size, map.blocks[i].status), expected[i])
        << "block " << i;
  }
}

TEST(MapfileParse, StatusLineIsOptionalAndOnlyFirst) {
  // Without a status line the first line is already a block.
  ParsedMapfile bare = ParseMapfileText("0 2048 +\n2048 2048 -\n");
  EXPECT_FALSE(bare.sawStatusLine);
  EXPECT_EQ(bare.blocks.size(), 2u);
  // An older two-field status line.
  ParsedMapfile old = ParseMapfileText("0x800 +\n0 0x800 +\n");
  EXPECT_TRUE(old.sawStatusLine);
  EXPECT_EQ(old.blocks.size(), 1u);
  // A second status-like line is a malformed block.
  ParsedMapfile twice = ParseMapfileText("0 + 1\n0 + 1\n0 2048 +\n");
  EXPECT_EQ(twice.ignoredLines, 1u);
  EXPECT_EQ(twice.blocks.size(), 1u);
}

TEST(ReadableAreas, OnlyFinishedBytesAreReadable) {
  ParsedMapfile map = ParseMapfileText(
      "0 + 1\n"
      "0 4096 +\n"
      "4096 2048 +\n"      // touches the first: one readable run 0-6143
      "6144 100 -\n"
      "6244 1948 +\n"
      "10240 2048 ?\n"
      "12288 4096 +\n"
      "14336 1 *\n");      // overlaps a finished block: not readable
  ReadableAreas areas = ReadableAreas::FromMapfile(map);
  struct {
    uint64_t offset, length;
    bool readable;
  } cases[] = {
      {0, 2048, true},      {2048, 4096, true},  // across two finished blocks
      {4096, 2048, true},   {6144, 2048, false},  {6244, 1948, true},
      {6243, 2, false},     {8192, 2048, false},  // not in the map: never tried
      {10240, 2048, false}, {12288, 2048, true},  {14336, 1, false},
      {14335, 1, true},     {14337, 1951, true},  {16384, 1, false},
      {~uint64_t{0} - 4, 4, false}, {0, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(areas.IsReadable(c.offset, c.length), c.readable) << c.offset << "+" << c.length;
  }
  EXPECT_TRUE(ReadableAreas().IsReadable(123456789, 2352));  // no map: all readable
  EXPECT_FALSE(ReadableAreas::FromMapfile(ParsedMapfile{}).IsReadable(0, 1));  // empty map: nothing
}

TEST(ReadableAreas, LoadsTheMapBesideTheImage) {
  testsupport::ScratchDir scratch;
  std::string image = (scratch / "disc.iso").string();
  ReadableAreas areas;
  ASSERT_EQ(platform::emulated::LoadReadableAreas(image, &areas), 0);
  EXPECT_FALSE(areas.HasMap());

  std::string longLine(5000, '1');
  testsupport::WriteWholeFile(scratch / "disc.iso.map", "0 +\n" + longLine + " 2048 +\n0 2048 +\n2048 2048 -");
  ASSERT_EQ(platform::emulated::LoadReadableAreas(image, &areas), 0);
  EXPECT_TRUE(areas.HasMap());
  EXPECT_TRUE(areas.IsReadable(0, 2048));
  EXPECT_FALSE(areas.IsReadable(2048, 1));  // last line without a newline still counts
}

}  // namespace

namespace {

TEST(MapfileParse, SurvivesGarbage) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    // Mostly the characters mapfiles are made of, so that some lines parse.
    static const char kAlphabet[] = "0123456789abcdefx0x+-?*/  \t\n\n#";
    std::vector<uint8_t> noise = testsupport::PatternBytes(seed * 7 % 600, seed);
    std::string text;
    for (uint8_t b : noise) text.push_back(b < 240 ? kAlphabet[b % (sizeof(kAlphabet) - 1)] : static_cast<char>(b));
    ParsedMapfile map = ParseMapfileText(text);
    ReadableAreas areas = ReadableAreas::FromMapfile(map);
    for (const MapBlock& block : map.blocks) {
      EXPECT_GT(block.size, 0u);
      EXPECT_LE(block.position, ~uint64_t{0} >> 1);
      EXPECT_LE(block.size, (~uint64_t{0} >> 1) - block.position);
      if (block.status != '+') {
        EXPECT_FALSE(areas.IsReadable(block.position, 1));
      }
    }
  }
}

}  // namespace
