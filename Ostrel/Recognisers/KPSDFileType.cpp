// Photoshop images: the file header, three length-prefixed sections, then the image
// data. Only run-length images are sized: by the table of row byte counts that starts
// their image data.
#include <algorithm>
#include <cstdint>
#include <new>

#include "Reader/KRawFileReader.h"
#include "Recognisers/ByteOrder.h"
#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/WalkCreators.h"
#include "Trace/RawTrace.h"

namespace {

constexpr int64_t kThreshold = 256;
constexpr uint32_t kHeaderBytes = 26;
constexpr uint32_t kMaxSide = 30000;
// The format allows 1 to 56 channels; a larger count is not a Photoshop header and would
// ask for a row table of gigabytes.
constexpr uint16_t kMaxChannels = 56;
constexpr uint16_t kCompressionRaw = 0;
constexpr uint16_t kCompressionRle = 1;
constexpr uint32_t kTableChunkBytes = 4096;

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

#define PSD_FAIL()                                          \
  do {                                                      \
    RAW_TRACE_GOTO("KPSDFileType::ScanThisFileType");       \
    return -1;                                              \
  } while (0)

class KPSDFileType final : public KStreamingFileType {
 public:
  KPSDFileType() : KStreamingFileType(kRawTypePSD, kRule) {}

 protected:
  HeaderVerdict TestHeader(const Sector& sector) const override {
    if (!sector.bytes.Matches(0, "8BPS")) return HeaderVerdict::NotHeader();
    const int64_t size = Walk(sector);
    return size < 0 ? HeaderVerdict::NotHeader() : HeaderVerdict::Sized(size);
  }

 private:
  // The size of a run-length image, or -1. Offsets are worked out in 64 bits and none
  // is followed past the reader's 32-bit stream.
  static int64_t Walk(const Sector& sector) {
    const uint64_t limit = UINT32_MAX;
    KRawFileReader reader(sector.block, sector.number);
    uint8_t header[kHeaderBytes] = {};
    if (!reader.Read(header, sizeof(header))) return -1;
    if (LoadU32BE(header) != 0x38425053 || LoadU16BE(header + 4) != 1) PSD_FAIL();
    const uint16_t channels = LoadU16BE(header + 12);
    const uint32_t height = LoadU32BE(header + 14);
    const uint32_t width = LoadU32BE(header + 18);
    if (height > kMaxSide || width > kMaxSide || channels == 0 || channels > kMaxChannels) PSD_FAIL();

    // Colour mode data, image resources, layer and mask information.
    uint64_t offset = kHeaderBytes;
    for (int section = 0; section < 3; ++section) {
      uint8_t length[4];
      if (offset + 4 > limit || !reader.Read(length, 4)) return -1;
      offset += 4 + uint64_t(LoadU32BE(length));
      if (offset > limit) PSD_FAIL();
      reader.Seek(static_cast<uint32_t>(offset));
    }
    uint8_t method[2];
    if (offset + 2 > limit || !reader.Read(method, 2)) return -1;
    const uint16_t compression = LoadU16BE(method);
    const uint64_t imageStart = offset + 2;
    if (compression == kCompressionRaw) PSD_FAIL();
    if (compression != kCompressionRle) {
      RAW_TRACE_GOTO("KPSDFileType::ScanThisFileType");
      RawTrace("Unknown compress mode:%d\r\n", int(compression));
      return -1;
    }

    // channels * height row counts of two bytes each: at most 56 * 30000 * 2 bytes.
    const uint64_t tableBytes = uint64_t(channels) * height * 2;
    if (imageStart + tableBytes > limit) PSD_FAIL();
    uint64_t rowBytes = 0;
    uint8_t chunk[kTableChunkBytes];
    for (uint64_t done = 0; done < tableBytes;) {
      const auto count = static_cast<uint32_t>(std::min<uint64_t>(kTableChunkBytes, tableBytes - done));
      if (!reader.Read(chunk, count)) return -1;
      for (uint32_t i = 0; i + 1 < count; i += 2) rowBytes += LoadU16BE(chunk + i);
      done += count;
    }
    // At most 0xFFFFFFFF + 3360000 * 0xFFFF: no overflow.
    return static_cast<int64_t>(imageStart + tableBytes + rowBytes);
  }
};

}  // namespace

IRawFileType* CreatePSDFileType() { return new (std::nothrow) KPSDFileType(); }
