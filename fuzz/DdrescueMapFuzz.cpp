// The emulated drive's ddrescue mapfile parser over arbitrary text, then the readable
// areas it makes. Around every block's edges, a byte must read as readable exactly
// when some finished block covers it and no other block does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/Device/Emulated/DdrescueMap.h"

namespace {

using namespace platform::emulated;

bool ByteIsReadable(const ParsedMapfile& map, uint64_t offset) {
  bool finished = false;
  for (const MapBlock& block : map.blocks) {
    if (offset < block.position || offset - block.position >= block.size) continue;
    if (block.status != '+') return false;
    finished = true;
  }
  return finished;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedMapfile map = ParseMapfileText(text);
  const ReadableAreas areas = ReadableAreas::FromMapfile(map);
  for (const MapBlock& block : map.blocks) {
    areas.IsReadable(block.position, block.size);
    areas.IsReadable(block.position + block.size / 2, 2048);
    if (map.blocks.size() > 64) continue;
    const uint64_t end = block.position + block.size;
    for (uint64_t offset : {block.position - 1, block.position, end - 1, end}) {
      if (areas.IsReadable(offset, 1) != ByteIsReadable(map, offset)) std::abort();
    }
  }
  areas.IsReadable(0, UINT64_MAX);
  areas.IsReadable(UINT64_MAX, 1);
  ParseMapNumber(text.substr(0, 24));
  return 0;
}
