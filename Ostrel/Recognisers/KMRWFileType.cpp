// Minolta raw pictures: a big-endian "\0MRM" block whose length field (u32 at 4) covers
// the blocks before the image data, the first of them "\0PRD" with the sensor's height
// and width (u16 at 24 and 26) and the bits per sample (byte 32). The image data that
// follows is height x width samples, packed.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestMRWHeader(const SectorView& sector) {
  if (sector.size() < 34) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "\0MRM") || !sector.Matches(8, "\0PRD")) return HeaderVerdict::NotHeader();
  const int64_t blocks = sector.U32BE(4);
  const int64_t height = sector.U16BE(24);
  const int64_t width = sector.U16BE(26);
  const int64_t bits = sector.Byte(32);
  // At most 2^16 x 2^16 x 255 bits and a 32-bit length: far inside 64 bits, never
  // negative, and cut to the maximum when reported.
  const int64_t imageBytes = (width * height * bits + 7) / 8;
  return HeaderVerdict::Sized(blocks + 8 + imageBytes);
}

namespace {

constexpr StreamingRule kRule = {TestMRWHeader, 0, nullptr};

class KMRWFileType final : public KStreamingFileType {
 public:
  KMRWFileType() : KStreamingFileType(kRawTypeMRW, kRule) {}
};

}  // namespace

IRawFileType* CreateMRWFileType() { return new (std::nothrow) KMRWFileType(); }
