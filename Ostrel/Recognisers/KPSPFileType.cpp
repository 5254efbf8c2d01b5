// Paint Shop Pro images: after the 32-byte signature and the version, a chain of main
// blocks, each a 10-byte header ("~BK", a zero byte, the u16 block id, the u32 length
// of what follows) and its contents. The file ends after its last main block.
#include <cstdint>
#include <new>

#include "Reader/KRawFileReader.h"
#include "Recognisers/ByteOrder.h"
#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/WalkCreators.h"

namespace {

constexpr int64_t kThreshold = 256;
constexpr char kSignature[] = "Paint Shop Pro Image File\n\x1A\0\0\0\0";
constexpr uint32_t kFirstBlock = 36;
constexpr uint32_t kBlockHeaderBytes = 10;
constexpr int kMaxBlocks = 16;
constexpr int kMinBlocks = 2;

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

class KPSPFileType final : public KStreamingFileType {
 public:
  KPSPFileType() : KStreamingFileType(kRawTypePSP, kRule) {}

 protected:
  HeaderVerdict TestHeader(const Sector& sector) const override {
    if (sector.bytes.size() <= 32 || !sector.bytes.Matches(0, kSignature)) return HeaderVerdict::NotHeader();
    const int64_t size = Walk(sector);
    return size < 0 ? HeaderVerdict::NotHeader() : HeaderVerdict::Sized(size);
  }

 private:
  // The offset just past the last main block, or -1 with fewer than two blocks.
  static int64_t Walk(const Sector& sector) {
    KRawFileReader reader(sector.block, sector.number);
    uint64_t offset = kFirstBlock;
    int blocks = 0;
    while (blocks < kMaxBlocks && offset + kBlockHeaderBytes <= UINT32_MAX) {
      reader.Seek(static_cast<uint32_t>(offset));
      uint8_t header[kBlockHeaderBytes];
      if (!reader.Read(header, sizeof(header)) || LoadU32BE(header) != 0x7E424B00) break;
      // 64-bit, so that a length near 4 GiB ends the chain instead of wrapping.
      const uint64_t next = offset + kBlockHeaderBytes + LoadU32LE(header + 6);
      if (next > UINT32_MAX) break;
      offset = next;
      ++blocks;
    }
    return blocks < kMinBlocks ? -1 : static_cast<int64_t>(offset);
  }
};

}  // namespace

IRawFileType* CreatePSPFileType() { return new (std::nothrow) KPSPFileType(); }
