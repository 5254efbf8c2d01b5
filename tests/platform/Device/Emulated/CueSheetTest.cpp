// Cue sheet parsing: the layouts it accepts and the lines it refuses, by line number.
#include <gtest/gtest.h>

#include "platform/Device/Emulated/CueSheet.h"
#include "platform/Win32Error.h"
#include "support/TestSupport.h"

namespace {

using platform::emulated::CueSheet;
using platform::emulated::CueTrackMode;
using platform::emulated::ParseCueSheet;
using platform::emulated::ParseCueTime;

// A time reads minutes:seconds:frames with 75 frames to the second, and the result is one frame
// count: 01:02:03 is 62 seconds, so 62 * 75 + 3 = 4653.
TEST(CueTime, MinutesSecondsFrames) {
  EXPECT_EQ(ParseCueTime("00:00:00"), 0u);
  EXPECT_EQ(ParseCueTime("00:02:00"), 150u);
  EXPECT_EQ(ParseCueTime("01:02:03"), (62u * 75) + 3);
  EXPECT_EQ(ParseCueTime("79:59:74"), (79u * 60 + 59) * 75 + 74);
  // Minutes are not held to two digits: 120 minutes gives 540000 frames.
  EXPECT_EQ(ParseCueTime("120:00:00"), 120u * 60 * 75);
  // Seconds end at 59 and frames at 74, there must be exactly three fields, and each holds digits
  // only. A refusal is nullopt rather than 0, because 0 is the valid time 00:00:00.
  for (const char* bad : {"00:60:00", "00:00:75", "00:00", "0:0:0:0", "aa:00:00", "00:-1:00", "", "::",
                          "00:00:0x"}) {
    EXPECT_EQ(ParseCueTime(bad), std::nullopt) << bad;
  }
}

TEST(CueSheetParse, ATypicalSheet) {
  CueSheet sheet;
  std::string error;
  // The sheet opens with a UTF-8 byte order mark, ends its lines in CRLF and mixes upper and lower
  // case keywords, and none of this may stop the parser.
  ASSERT_EQ(ParseCueSheet("\xEF\xBB\xBF" "REM GENRE Test\r\n"
                          "CATALOG 0000000000000\r\n"
                          "PERFORMER \"Someone\"\r\n"
                          "FILE \"My Disc (1).bin\" BINARY\r\n"
                          "  TRACK 01 MODE1/2352\r\n"
                          "    FLAGS DCP\r\n"
                          "    INDEX 01 00:00:00\r\n"
                          "  track 02 audio\r\n"
                          "    TITLE \"Song\"\r\n"
                          "    INDEX 00 00:10:00\r\n"
                          "    INDEX 01 00:12:00\r\n"
                          "    INDEX 02 00:20:00\r\n"
                          "  TRACK 05 MODE2/2352\r\n"
                          "    PREGAP 00:02:00\r\n"
                          "    INDEX 01 01:00:00\r\n"
                          "    POSTGAP 00:02:00\r\n",
                          &sheet, &error),
            0)
      << error;
  ASSERT_EQ(sheet.files, std::vector<std::string>{"My Disc (1).bin"});
  // The size is asserted, not just expected, because the lines below index the vector.
  ASSERT_EQ(sheet.tracks.size(), 3u);
  EXPECT_EQ(sheet.tracks[0].number, 1);
  EXPECT_EQ(sheet.tracks[0].mode, CueTrackMode::Mode1Raw);
  // A missing INDEX 00 stays empty instead of becoming 0, which would be a real position at the
  // start of the file.
  EXPECT_FALSE(sheet.tracks[0].index0.has_value());
  EXPECT_EQ(sheet.tracks[0].index1.frame, 0u);
  EXPECT_EQ(sheet.tracks[1].mode, CueTrackMode::Audio);
  ASSERT_TRUE(sheet.tracks[1].index0.has_value());
  // 10 seconds * 75 = 750, and INDEX 01 at 12 seconds gives 900. The later INDEX 02 moves neither.
  EXPECT_EQ(sheet.tracks[1].index0->frame, 750u);
  EXPECT_EQ(sheet.tracks[1].index1.frame, 900u);
  // Numbers are kept as written, so the third track is 5 and the jump from 2 is accepted.
  EXPECT_EQ(sheet.tracks[2].number, 5);
  EXPECT_EQ(sheet.tracks[2].mode, CueTrackMode::Mode2Raw);
  // One minute is 60 * 75 = 4500. The PREGAP of 150 frames is not added, since an index counts
  // frames within its file.
  EXPECT_EQ(sheet.tracks[2].index1.frame, 4500u);
}

// Track 2 has its INDEX 00 in a.bin and its INDEX 01 in b.bin, so the file number has to be stored
// with each index and not once per track.
TEST(CueSheetParse, IndexesBelongToTheFileBeforeThem) {
  CueSheet sheet;
  std::string error;
  ASSERT_EQ(ParseCueSheet("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
                          "INDEX 00 00:30:00\nFILE b.bin BINARY\nINDEX 01 00:00:00\n",
                          &sheet, &error),
            0)
      << error;
  EXPECT_EQ(sheet.files, (std::vector<std::string>{"a.bin", "b.bin"}));
  EXPECT_EQ(sheet.tracks[1].index0->file, 0u);
  EXPECT_EQ(sheet.tracks[1].index1.file, 1u);
  EXPECT_EQ(sheet.tracks[1].index1.frame, 0u);  // positions restart with each file
}

TEST(CueSheetParse, RefusesWhatItCannotPlace) {
  const std::string file = "FILE a.bin BINARY\n";
  const std::string track = "TRACK 01 MODE1/2352\n";
  struct {
    std::string sheet;
    int line;
  } cases[] = {
      {"TRACK 01 AUDIO\nINDEX 01 00:00:00\n", 1},
      {file + "INDEX 01 00:00:00\n", 2},
      {file + "TRACK 01 MODE1/2048\nINDEX 01 00:00:00\n", 2},
      {file + "TRACK 01 CDG\n", 2},
      {file + "TRACK 00 AUDIO\n", 2},
      {file + "TRACK 100 AUDIO\n", 2},
      {file + "TRACK 1x AUDIO\n", 2},
      {file + track + "INDEX 01 00:00:00\nTRACK 01 AUDIO\n", 4},
      {file + track + "INDEX 00 00:00:00\nTRACK 02 AUDIO\n", 4},  // track 1 has no INDEX 01
      {file + track + "INDEX 01 00:60:00\n", 3},
      {file + track + "INDEX 01\n", 3},
      {file + track + "INDEX 01 00:00:10\nINDEX 00 00:00:00\n", 4},
      {file + track + "INDEX 01 00:00:10\nINDEX 02 00:00:05\n", 4},
      {file + track + "INDEX 01 00:00:10\nTRACK 02 AUDIO\nINDEX 01 00:00:05\n", 5},
      {file + track + "INDEX 02 00:00:05\n", 3},
      {file + track + "PREGAP soon\nINDEX 01 00:00:00\n", 3},
      {file + "PREGAP 00:02:00\n", 2},
      {"FILE \"a.bin BINARY\n", 1},
      {"FILE a.wav WAVE\n", 1},
      {"FILE a.bin MOTOROLA\n", 1},
      {"FILE BINARY\n", 1},
      {file + track, 2},  // ends without INDEX 01
      {"REM nothing here\n", 1},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sheet);
    CueSheet sheet;
    std::string error;
    EXPECT_EQ(ParseCueSheet(c.sheet, &sheet, &error), platform::kErrorInvalidData);
    EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << error;
  }
}

TEST(CueSheetParse, BoundsFilesAndSize) {
  std::string many;
  // These sheets have no track either, so the check on the message below shows that the file
  // limit, which must lie under 100, is what stopped the parser.
  for (int i = 0; i < 100; ++i) many += "FILE f" + std::to_string(i) + ".bin BINARY\n";
  CueSheet sheet;
  std::string error;
  EXPECT_EQ(ParseCueSheet(many, &sheet, &error), platform::kErrorInvalidData);
  EXPECT_NE(error.find("too many files"), std::string::npos);
  EXPECT_EQ(ParseCueSheet(std::string(platform::emulated::kMaxCueSheetSize + 1, ' '), &sheet, &error),
            platform::kErrorInvalidData);
}

}  // namespace

namespace {

// Garbage and damaged sheets are refused or parsed, never read out of bounds.
TEST(CueSheetParse, SurvivesGarbage) {
  const std::string good =
      "FILE \"a.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\nTRACK 02 AUDIO\n"
      "INDEX 00 00:10:00\nINDEX 01 00:12:00\n";
  // The noise is seed % 97 bytes long, so 0 to 96. Seeds 97, 194 and 291 ask for no noise and pass
  // the good sheet through undamaged.
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::vector<uint8_t> noise = testsupport::PatternBytes(seed % 97, seed);
    std::string damaged = good;
    // Noise is used in pairs: the first byte picks a position, wrapped to the sheet's length, and
    // the second replaces the character there. With an odd length the last byte serves as both, so
    // 3 bytes make 2 changes.
    for (size_t i = 0; i < noise.size() && !damaged.empty(); i += 2) {
      damaged[noise[i] % damaged.size()] = static_cast<char>(noise[i + 1 < noise.size() ? i + 1 : i]);
    }
    CueSheet sheet;
    std::string error;
    int result = ParseCueSheet(damaged, &sheet, &error);
    EXPECT_TRUE(result == 0 || result == platform::kErrorInvalidData);
    // Damage can leave a valid sheet, for example when one digit replaces another, so both results
    // are allowed. An accepted sheet must still have a track, and each INDEX 01 must point at a
    // listed file.
    if (result == 0) {
      EXPECT_FALSE(sheet.tracks.empty());
      for (const auto& track : sheet.tracks) EXPECT_LT(track.index1.file, sheet.files.size());
    }
    // The bare noise is parsed too. Its result is not checked, as the call only has to return.
    ParseCueSheet(std::string(noise.begin(), noise.end()), &sheet, &error);
  }
}

}  // namespace
