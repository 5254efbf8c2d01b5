// Helpers of the tests of the recognisers that walk a file's structure: files written
// field by field, laid into sector images, and a volume that remembers how far the
// recogniser read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Ostrel/Recognisers/RecogniserHarness.h"

namespace walktest {

using Found = std::vector<RawFoundFile>;

// A file's bytes, written front to back.
class Bytes {
 public:
  Bytes& Add(std::string_view text) {
    data.append(text);
    return *this;
  }
  Bytes& Fill(size_t count, char value) {
    data.append(count, value);
    return *this;
  }
  Bytes& U16BE(uint16_t v) { return Add({char(v >> 8), char(v)}); }
  Bytes& U32BE(uint32_t v) { return Add({char(v >> 24), char(v >> 16), char(v >> 8), char(v)}); }
  Bytes& U16LE(uint16_t v) { return Add({char(v), char(v >> 8)}); }
  Bytes& U32LE(uint32_t v) { return Add({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); }
  size_t size() const { return data.size(); }

  std::string data;

 private:
  Bytes& Add(std::initializer_list<char> bytes) {
    data.append(bytes.begin(), bytes.end());
    return *this;
  }
};

// An image of sectorCount sectors of fill with each file at its sector.
struct Placed {
  uint64_t sector;
  std::string_view bytes;
};
inline std::vector<uint8_t> Image(uint32_t sectorCount, std::initializer_list<Placed> files, uint8_t fill = 0,
                                  uint32_t sectorSize = 2048) {
  std::vector<uint8_t> image(size_t(sectorCount) * sectorSize, fill);
  for (const Placed& f : files) {
    const uint64_t at = f.sector * sectorSize;
    if (at + f.bytes.size() > image.size()) image.resize(at + f.bytes.size(), fill);
    std::memcpy(image.data() + at, f.bytes.data(), f.bytes.size());
  }
  image.resize((image.size() + sectorSize - 1) / sectorSize * sectorSize, fill);
  return image;
}

// Every block size the tests cut an image into: single sectors, blocks that split a
// file's structure, the Deep Scan's own 16, and the whole image at once.
inline const std::vector<int32_t>& BlockSizes() {
  static const std::vector<int32_t> sizes = {1, 2, 3, 16, 1 << 20};
  return sizes;
}

}  // namespace walktest
