// GNU ddrescue mapfiles: which bytes of an image were read from the medium.
//
// Text lines; '#' starts a comment. The first non-comment line is the status line
// ("current_pos current_status [current_pass]"); every later line is a block
// "pos size status" with numbers in hexadecimal ("0x...") or decimal and one status
// character: '?' non-tried, '*' non-trimmed, '/' non-scraped, '-' bad sector,
// '+' finished. Only '+' bytes are readable; bytes the map does not cover were never
// tried and are unreadable as well. A line that does not parse is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::emulated {

struct MapBlock {
  uint64_t position = 0;
  uint64_t size = 0;
  char status = '?';
};

struct ParsedMapfile {
  std::vector<MapBlock> blocks;
  bool sawStatusLine = false;
  uint32_t ignoredLines = 0;
};

// Upper bounds that keep a hostile mapfile cheap.
constexpr size_t kMaxMapLineLength = 1024;
constexpr size_t kMaxMapBlocks = 4 * 1024 * 1024;

// Parses a number as a mapfile writes it: "0x" hexadecimal or decimal digits, nothing
// else; nullopt on anything else or on overflow of 63 bits.
std::optional<uint64_t> ParseMapNumber(std::string_view text);

// Feeds a mapfile line by line (line without its end-of-line characters).
class MapfileParser {
 public:
  void AddLine(std::string_view line);
  // A line longer than kMaxMapLineLength: counted as ignored.
  void AddOverlongLine() { ++parsed_.ignoredLines; }
  const ParsedMapfile& Result() const { return parsed_; }
  ParsedMapfile TakeResult() { return std::move(parsed_); }

 private:
  ParsedMapfile parsed_;
};

ParsedMapfile ParseMapfileText(std::string_view text);

struct ByteRange {
  uint64_t begin;
  uint64_t end;  // exclusive
};

// The readable byte ranges of one image file.
class ReadableAreas {
 public:
  // Everything readable (no mapfile).
  ReadableAreas() = default;
  static ReadableAreas FromMapfile(const ParsedMapfile& map);

  // True when every byte of [offset, offset + length) is readable.
  bool IsReadable(uint64_t offset, uint64_t length) const;
  // How many bytes from offset on, up to length, are readable without a gap.
  uint64_t ReadablePrefix(uint64_t offset, uint64_t length) const;
  // True when one of the first blockCount blocks of blockSize bytes (block k at byte
  // k * blockSize) is readable whole.
  bool HasReadableBlock(uint64_t blockSize, uint64_t blockCount) const;
  bool HasMap() const { return hasMap_; }

 private:
  bool hasMap_ = false;
  std::vector<ByteRange> good_;  // sorted, disjoint, not touching
};

// The mapfile beside an image file: "<imagePath>.map".
std::string MapfilePathFor(const std::string& imagePath);

// Loads "<imagePath>.map" when it exists. Returns 0 (with everything readable when
// there is no mapfile) or the Win32 error of a mapfile that exists but cannot be read.
int LoadReadableAreas(const std::string& imagePath, ReadableAreas* out);

}  // namespace platform::emulated
