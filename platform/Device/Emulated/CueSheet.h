// Cue sheets: the track layout of a disc image kept as raw sectors in BINARY files.
//
//   FILE "name.bin" BINARY          (quoted or a single word; several FILE lines allowed)
//     TRACK nn MODE1/2352 | MODE2/2352 | AUDIO
//       INDEX 00 mm:ss:ff           (optional: start of the pregap kept in the file)
//       INDEX 01 mm:ss:ff           (start of the track)
//
// Index times count 2352-byte frames (75 per second) from the start of the FILE they
// follow. PREGAP and POSTGAP name gaps that are not in the file; they are accepted and
// ignored, as are REM, CATALOG, TITLE, PERFORMER, SONGWRITER, ISRC, FLAGS, CDTEXTFILE
// and unknown keywords. Indexes 02-99 are accepted and carry nothing here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::emulated {

enum class CueTrackMode : uint8_t { Mode1Raw, Mode2Raw, Audio };

// A position in the sheet: a frame of one of its files.
struct CuePosition {
  size_t file = 0;
  uint64_t frame = 0;
};

struct CueTrack {
  int number = 0;
  CueTrackMode mode = CueTrackMode::Mode1Raw;
  std::optional<CuePosition> index0;
  CuePosition index1;
};

struct CueSheet {
  std::vector<std::string> files;  // names as written
  std::vector<CueTrack> tracks;    // in sheet order, numbers increasing
};

// Cue sheets are small text files; anything larger is refused unread.
constexpr size_t kMaxCueSheetSize = 1024 * 1024;
constexpr size_t kMaxCueFiles = 99;

// Parses a cue sheet. Returns 0, or 13 (invalid data) with a one-line reason naming the
// line number in error.
int ParseCueSheet(std::string_view text, CueSheet* out, std::string* error);

// Parses "mm:ss:ff" (seconds below 60, frames below 75) into frames.
std::optional<uint64_t> ParseCueTime(std::string_view text);

}  // namespace platform::emulated
