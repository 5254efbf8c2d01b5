/*
 * Turns the text of a cue sheet into lists of files and tracks, reading it once from top to
 * bottom. ParseCueSheet cuts the text into lines and hands them to one Parser, which splits each
 * into words and dispatches on the first. The Parser writes straight into the caller's sheet and
 * remembers only the state of the current track and file, so the order of the lines matters.
 * Finish must follow the last line, because a missing INDEX 01 shows only when its track ends. The
 * first failure stops the parse and can leave the sheet partly filled.
 */
#include "platform/Device/Emulated/CueSheet.h"

#include <cctype>

#include "platform/Win32Error.h"

namespace platform::emulated {

namespace {

// Counting '\r' as blank lets lines that end in CRLF parse like those that end in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Splits a line into words; a word starting with '"' runs to the next '"'.
// Returns false on an unterminated quote.
bool Words(std::string_view line, std::vector<std::string_view>* words) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size()) break;
    if (line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) return false;
      // The words are views into the line, so they last only as long as the text behind it. The
      // quotes are dropped, and an empty pair gives an empty word, which File refuses as a name.
      words->push_back(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      size_t start = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      words->push_back(line.substr(start, i - start));
    }
  }
  return true;
}

std::optional<uint32_t> ParseSmallNumber(std::string_view text, uint32_t max) {
  // Nine digits reach at most 999999999, which fits in 32 bits, so the loop cannot overflow before
  // the check against max.
  if (text.empty() || text.size() > 9) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > max) return std::nullopt;
  return value;
}

class Parser {
 public:
  Parser(CueSheet* sheet, std::string* error) : sheet_(sheet), error_(error) {}

  bool Line(size_t lineNumber, std::string_view line) {
    lineNumber_ = lineNumber;
    std::vector<std::string_view> words;
    if (!Words(line, &words)) return Fail("unterminated quote");
    if (words.empty()) return true;
    std::string_view keyword = words[0];
    if (EqualsNoCase(keyword, "FILE")) return File(words);
    if (EqualsNoCase(keyword, "TRACK")) return Track(words);
    if (EqualsNoCase(keyword, "INDEX")) return Index(words);
    if (EqualsNoCase(keyword, "PREGAP") || EqualsNoCase(keyword, "POSTGAP")) {
      if (sheet_->tracks.empty()) return Fail("gap outside a track");
      if (words.size() != 2 || !ParseCueTime(words[1])) return Fail("bad gap length");
      return true;
    }
    return true;  // REM, TITLE, FLAGS, ISRC, ... carry nothing the drive answers with
  }

  bool Finish() {
    if (sheet_->tracks.empty()) return Fail("no tracks");
    return CheckTrackHasStart();
  }

 private:
  bool Fail(const std::string& reason) {
    *error_ = "line " + std::to_string(lineNumber_) + ": " + reason;
    return false;
  }

  // Looks at the last track only, so it has to run before a new track is added and once more at
  // the end.
  bool CheckTrackHasStart() {
    if (!sheet_->tracks.empty() && !haveIndex1_) {
      return Fail("track " + std::to_string(sheet_->tracks.back().number) + " has no INDEX 01");
    }
    return true;
  }

  bool File(const std::vector<std::string_view>& words) {
    if (words.size() != 3 || words[1].empty()) return Fail("FILE needs a name and a type");
    if (!EqualsNoCase(words[2], "BINARY")) return Fail("only BINARY files are supported");
    if (sheet_->files.size() >= kMaxCueFiles) return Fail("too many files");
    sheet_->files.emplace_back(words[1]);
    // Positions count from the start of each file, so a new FILE may begin again at 0.
    // lastIndexNumber_ is left alone, which lets a track have INDEX 00 in one file and INDEX 01 in
    // the next.
    lastIndexFrame_.reset();
    return true;
  }

  bool Track(const std::vector<std::string_view>& words) {
    if (sheet_->files.empty()) return Fail("TRACK before FILE");
    if (!CheckTrackHasStart()) return false;
    std::optional<uint32_t> number = words.size() == 3 ? ParseSmallNumber(words[1], 99) : std::nullopt;
    if (!number || *number == 0) return Fail("bad TRACK line");
    if (!sheet_->tracks.empty() && static_cast<int>(*number) <= sheet_->tracks.back().number) {
      return Fail("track numbers must increase");
    }
    CueTrack track;
    track.number = static_cast<int>(*number);
    if (EqualsNoCase(words[2], "MODE1/2352")) {
      track.mode = CueTrackMode::Mode1Raw;
    } else if (EqualsNoCase(words[2], "MODE2/2352")) {
      track.mode = CueTrackMode::Mode2Raw;
    } else if (EqualsNoCase(words[2], "AUDIO")) {
      track.mode = CueTrackMode::Audio;
    } else {
      return Fail("unsupported track mode " + std::string(words[2]));
    }
    sheet_->tracks.push_back(track);
    haveIndex1_ = false;
    // -1 lets the new track begin with INDEX 00.
    lastIndexNumber_ = -1;
    return true;
  }

  bool Index(const std::vector<std::string_view>& words) {
    if (sheet_->tracks.empty()) return Fail("INDEX outside a track");
    std::optional<uint32_t> number = words.size() == 3 ? ParseSmallNumber(words[1], 99) : std::nullopt;
    std::optional<uint64_t> frame = words.size() == 3 ? ParseCueTime(words[2]) : std::nullopt;
    if (!number || !frame) return Fail("bad INDEX line");
    if (static_cast<int>(*number) <= lastIndexNumber_) return Fail("index numbers must increase");
    // Within one file the positions run forward.
    if (lastIndexFrame_ && *frame < *lastIndexFrame_) return Fail("index positions run backwards");
    lastIndexNumber_ = static_cast<int>(*number);
    lastIndexFrame_ = *frame;
    // The position belongs to the latest FILE, which may come after the TRACK line. Track requires
    // a file first, so size() - 1 cannot wrap.
    CuePosition position{sheet_->files.size() - 1, *frame};
    CueTrack& track = sheet_->tracks.back();
    if (*number == 0) {
      track.index0 = position;
    } else if (*number == 1) {
      track.index1 = position;
      haveIndex1_ = true;
    } else if (!haveIndex1_) {
      return Fail("INDEX " + std::to_string(*number) + " before INDEX 01");
    }
    return true;
  }

  CueSheet* sheet_;
  std::string* error_;
  size_t lineNumber_ = 0;
  bool haveIndex1_ = false;
  int lastIndexNumber_ = -1;
  std::optional<uint64_t> lastIndexFrame_;
};

}  // namespace

std::optional<uint64_t> ParseCueTime(std::string_view text) {
  size_t first = text.find(':');
  // When there is no first colon, npos is passed on so that one test covers both colons. A third
  // colon ends up in the frames part and fails there as a non-digit.
  size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  std::optional<uint32_t> minutes = ParseSmallNumber(text.substr(0, first), 99999);
  std::optional<uint32_t> seconds = ParseSmallNumber(text.substr(first + 1, second - first - 1), 59);
  std::optional<uint32_t> frames = ParseSmallNumber(text.substr(second + 1), 74);
  if (!minutes || !seconds || !frames) return std::nullopt;
  // For example, 01:02:03 gives (1 * 60 + 2) * 75 + 3 = 4653 frames.
  return (uint64_t{*minutes} * 60 + *seconds) * 75 + *frames;
}

int ParseCueSheet(std::string_view text, CueSheet* out, std::string* error) {
  *out = CueSheet();
  error->clear();
  if (text.size() > kMaxCueSheetSize) {
    *error = "cue sheet too large";
    return kErrorInvalidData;
  }
  // A UTF-8 byte order mark would otherwise stick to the first keyword, which would then be taken
  // as unknown and skipped.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Parser parser(out, error);
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    if (!parser.Line(++lineNumber, text.substr(0, end))) return kErrorInvalidData;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (!parser.Finish()) return kErrorInvalidData;
  return kErrorSuccess;
}

}  // namespace platform::emulated
