// The emulated drive's ddrescue mapfile parser over arbitrary text, then the readable
// areas it makes, asked about the ranges the blocks themselves name.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Device/Emulated/DdrescueMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace platform::emulated;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedMapfile map = ParseMapfileText(text);
  const ReadableAreas areas = ReadableAreas::FromMapfile(map);
  for (const MapBlock& block : map.blocks) {
    areas.IsReadable(block.position, block.size);
    areas.IsReadable(block.position + block.size / 2, 2048);
    areas.IsReadable(block.position, 0);
  }
  areas.IsReadable(0, UINT64_MAX);
  areas.IsReadable(UINT64_MAX, 1);
  ParseMapNumber(text.substr(0, 24));
  return 0;
}
