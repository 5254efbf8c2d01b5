// The recognisers' block reader: a block of the stated sector size and count, a volume
// behind it, and a sequence of seeks, skips and reads, all taken from the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Reader/KRawFileReader.h"

namespace {

// A medium of patterned sectors on which sector 3 cannot be read.
class PatternVolume final : public IRawScanVolume {
 public:
  int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept override {
    if (firstSector <= 3 && 3 < firstSector + count) return 1627;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    for (uint32_t i = 0; i < count; ++i, out += kRawVolumeSectorBytes) {
      std::memset(out, static_cast<int>(firstSector + i), kRawVolumeSectorBytes);
    }
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  static const uint32_t kSizes[] = {0, 1, 255, 512, 1024, 2048, 2352, 4096, 9000};
  const uint32_t sectorSize = input.PickValueInArray(kSizes);
  const int32_t sectorCount = input.ConsumeIntegralInRange<int32_t>(-1, 6);
  const uint64_t firstSector = input.ConsumeIntegralInRange<uint64_t>(0, 8);
  std::vector<uint8_t> blockBytes(static_cast<size_t>(std::max(sectorCount, 0)) * sectorSize, 0xA5);
  PatternVolume volume;
  const RawScanBlock block = {firstSector, blockBytes.empty() ? nullptr : blockBytes.data(), sectorCount,
                              sectorSize, input.ConsumeBool() ? &volume : nullptr};
  KRawFileReader reader(&block, input.ConsumeIntegralInRange<uint64_t>(0, 12));

  // Reads cross the 8 KiB cache window a few times.
  std::vector<uint8_t> buffer(20000);
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange(0, 3)) {
      case 0:
        reader.Seek(input.ConsumeIntegral<uint32_t>());
        break;
      case 1:
        reader.Skip(input.ConsumeIntegral<int32_t>());
        break;
      case 2:
        reader.ReadByte();
        break;
      default:
        reader.Read(buffer.data(), input.ConsumeIntegralInRange<uint32_t>(0, static_cast<uint32_t>(buffer.size())));
        break;
    }
  }
  return 0;
}
