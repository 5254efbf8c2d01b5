/*
 * Works out which bytes of an image were rescued, from the block list of its mapfile.
 * MapfileParser collects well-formed blocks line by line and counts the lines it drops, fed either
 * by LoadReadableAreas from a file or by ParseMapfileText from memory. FromMapfile then subtracts
 * the blocks of every other status from the finished ones, leaving sorted, separate ranges in
 * good_. The queries rely on that order and separation, which lets them test a position or block
 * against a single range. Without a mapfile hasMap_ stays false and every byte counts as readable.
 */
#include "platform/Device/Emulated/DdrescueMap.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/Win32Error.h"

namespace platform::emulated {

namespace {

// Keeping numbers within 63 bits means that the sum of a position and a size cannot wrap in 64
// bits.
constexpr uint64_t kMaxMapValue = (uint64_t{1} << 63) - 1;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits a line into at most maxTokens + 1 blank-separated tokens, stopping at a '#'.
std::vector<std::string_view> Tokens(std::string_view line, size_t maxTokens) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  // One token beyond maxTokens is kept so that the caller can tell a line with too many fields
  // from a well-formed one.
  while (i < line.size() && tokens.size() <= maxTokens) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') break;
    size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

bool IsBlockStatus(std::string_view token) {
  return token.size() == 1 && std::string_view("?*/-+").find(token[0]) != std::string_view::npos;
}

std::vector<ByteRange> Merge(std::vector<ByteRange> ranges) {
  std::sort(ranges.begin(), ranges.end(),
            [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
  std::vector<ByteRange> merged;
  for (const ByteRange& r : ranges) {
    // Touching ranges join too: [0, 10) and [10, 20) become [0, 20). ReadablePrefix looks at one
    // range only and would stop at 10 if they stayed apart.
    if (!merged.empty() && r.begin <= merged.back().end) {
      merged.back().end = std::max(merged.back().end, r.end);
    } else {
      merged.push_back(r);
    }
  }
  return merged;
}

}  // namespace

std::optional<uint64_t> ParseMapNumber(std::string_view text) {
  unsigned base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // Tested before the multiplication, and rearranged so that the test itself cannot overflow.
    if (value > (kMaxMapValue - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return value;
}

void MapfileParser::AddLine(std::string_view line) {
  std::vector<std::string_view> tokens = Tokens(line, 3);
  if (tokens.empty()) return;  // blank or comment

  bool first = !parsed_.sawStatusLine && parsed_.blocks.empty() && parsed_.ignoredLines == 0;
  // A block has its size in second place, so a single character that is not a number marks the
  // status line. A first line such as "0 5 +" goes on to be read as a block.
  if (first && tokens.size() >= 2 && tokens[1].size() == 1 && !ParseMapNumber(tokens[1])) {
    // "current_pos current_status [current_pass]": where the rescue stopped, not a block.
    parsed_.sawStatusLine = true;
    return;
  }

  if (tokens.size() != 3 || !IsBlockStatus(tokens[2]) || parsed_.blocks.size() >= kMaxMapBlocks) {
    ++parsed_.ignoredLines;
    return;
  }
  std::optional<uint64_t> position = ParseMapNumber(tokens[0]);
  std::optional<uint64_t> size = ParseMapNumber(tokens[1]);
  if (!position || !size || *size == 0 || *size > kMaxMapValue - *position) {
    ++parsed_.ignoredLines;
    return;
  }
  parsed_.blocks.push_back(MapBlock{*position, *size, tokens[2][0]});
}

ParsedMapfile ParseMapfileText(std::string_view text) {
  MapfileParser parser;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.size() > kMaxMapLineLength) {
      parser.AddOverlongLine();
    } else {
      parser.AddLine(line);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parser.TakeResult();
}

ReadableAreas ReadableAreas::FromMapfile(const ParsedMapfile& map) {
  std::vector<ByteRange> good;
  std::vector<ByteRange> bad;
  for (const MapBlock& block : map.blocks) {
    ByteRange r{block.position, block.position + block.size};
    (block.status == '+' ? good : bad).push_back(r);
  }
  good = Merge(std::move(good));
  bad = Merge(std::move(bad));

  // A byte is readable when some block says finished and no block says otherwise.
  ReadableAreas areas;
  areas.hasMap_ = true;
  // b moves past bad ranges that end before the current good one and never goes back, since both
  // lists are sorted. k starts from b each time because one bad range can reach into several good
  // ones.
  size_t b = 0;
  for (ByteRange r : good) {
    while (b < bad.size() && bad[b].end <= r.begin) ++b;
    size_t k = b;
    while (r.begin < r.end) {
      if (k >= bad.size() || bad[k].begin >= r.end) {
        areas.good_.push_back({r.begin, r.end});
        break;
      }
      // With good [0, 100) and bad [20, 30), [0, 20) is stored here, r.begin moves to 30, and the
      // next pass stores [30, 100).
      if (bad[k].begin > r.begin) areas.good_.push_back({r.begin, bad[k].begin});
      r.begin = std::max(r.begin, bad[k].end);
      ++k;
    }
  }
  return areas;
}

bool ReadableAreas::IsReadable(uint64_t offset, uint64_t length) const {
  return ReadablePrefix(offset, length) == length;
}

uint64_t ReadableAreas::ReadablePrefix(uint64_t offset, uint64_t length) const {
  if (!hasMap_ || length == 0) return length;
  // Finds the first range that begins after offset; only the range before it can contain offset.
  auto after = std::upper_bound(good_.begin(), good_.end(), offset,
                                [](uint64_t value, const ByteRange& r) { return value < r.begin; });
  if (after == good_.begin()) return 0;
  const ByteRange& r = *(after - 1);
  return offset < r.end ? std::min(length, r.end - offset) : 0;
}

bool ReadableAreas::HasReadableBlock(uint64_t blockSize, uint64_t blockCount) const {
  if (blockSize == 0 || blockCount == 0) return false;
  if (!hasMap_) return true;
  return std::any_of(good_.begin(), good_.end(), [&](const ByteRange& r) {
    // Rounds up to the first block that begins at or after the start of the range. With blocks of
    // 2048, [1000, 5000) gives block 1, from 2048 to 4096, which fits. If this block does not fit
    // or lies past blockCount, no later one in the range can do better.
    const uint64_t block = r.begin / blockSize + (r.begin % blockSize != 0);
    const uint64_t start = block * blockSize;
    return block < blockCount && start < r.end && r.end - start >= blockSize;
  });
}

std::string MapfilePathFor(const std::string& imagePath) { return imagePath + ".map"; }

int LoadReadableAreas(const std::string& imagePath, ReadableAreas* out) {
  *out = ReadableAreas();
  const std::string mapPath = MapfilePathFor(imagePath);
  struct stat info {};
  if (::stat(mapPath.c_str(), &info) != 0) {
    // A failure other than a missing mapfile is reported, because *out holds the default here,
    // which counts everything as readable.
    return errno == ENOENT ? kErrorSuccess : Win32ErrorFromErrno(errno);
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(mapPath.c_str(), "rb"), &std::fclose);
  if (!file) return Win32ErrorFromErrno(errno);

  // Lines are read through a fixed buffer; an over-long line is ignored whole.
  MapfileParser parser;
  std::string line;
  bool overLong = false;
  int c;
  while ((c = std::fgetc(file.get())) != EOF) {
    if (c == '\n') {
      if (overLong) {
        parser.AddOverlongLine();
      } else {
        parser.AddLine(line);
      }
      line.clear();
      overLong = false;
    } else if (line.size() < kMaxMapLineLength) {
      line.push_back(static_cast<char>(c));
    } else {
      overLong = true;
    }
  }
  // fgetc returns EOF for errors as well, and half a map must not pass for a whole one.
  if (std::ferror(file.get())) return kErrorIoDevice;
  if (overLong) {
    parser.AddOverlongLine();
  } else if (!line.empty()) {
    parser.AddLine(line);
  }
  *out = ReadableAreas::FromMapfile(parser.Result());
  return kErrorSuccess;
}

}  // namespace platform::emulated
