// GIF images: the logical screen, the colour tables and the blocks are walked to the
// trailer. Colour tables and image data are stepped over, never decoded.
#include <cstdint>
#include <new>

#include "Reader/KRawFileReader.h"
#include "Recognisers/ByteOrder.h"
#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/WalkCreators.h"
#include "Trace/RawTrace.h"

namespace {

constexpr int64_t kThreshold = 256;
// No GIF this type reports reaches beyond this offset.
constexpr uint32_t kWalkLimit = 0x40000;
constexpr uint32_t kMaxBlocks = 1024;

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

uint32_t ColourTableBytes(uint8_t packed) { return 3u << ((packed & 7) + 1); }

class KGIFFileType final : public KStreamingFileType {
 public:
  KGIFFileType() : KStreamingFileType(kRawTypeGIF, kRule) {}

 protected:
  HeaderVerdict TestHeader(const Sector& sector) const override {
    const SectorView& s = sector.bytes;
    if (s.size() < 7 || !(s.Matches(0, "GIF87a") || s.Matches(0, "GIF89a"))) return HeaderVerdict::NotHeader();
    const int64_t size = Walk(sector);
    return size < 0 ? HeaderVerdict::NotHeader() : HeaderVerdict::Sized(size);
  }

 private:
  // The offset one byte past the trailer's own end, as this type sizes its files, or -1.
  static int64_t Walk(const Sector& sector) {
    KRawFileReader reader(sector.block, sector.number);
    uint8_t screen[13] = {};
    reader.Read(screen, sizeof(screen));
    const uint16_t width = LoadU16LE(screen + 6);
    const uint16_t height = LoadU16LE(screen + 8);
    bool bad = width < 8 || height < 8;
    if (screen[10] & 0x80) reader.Skip(static_cast<int32_t>(ColourTableBytes(screen[10])));
    const uint32_t maxSubBlocks = 8u * height;

    bool trailer = false;
    uint32_t blocks = 0;
    uint32_t start = 0;
    do {
      ++blocks;
      start = reader.Tell();
      const uint8_t kind = reader.ReadByte();
      if (kind == 0x21) {
        if (reader.ReadByte() == 0xF9) {
          reader.Skip(5 + 1);
        } else {
          // Past the limit the walk cannot end well: stop reading there.
          for (uint32_t n = 0; n < maxSubBlocks && reader.Tell() < kWalkLimit; ++n) {
            const uint8_t size = reader.ReadByte();
            reader.Skip(size);
            if (reader.Tell() <= start) bad = true;
            if (size == 0) break;
          }
        }
      } else if (kind == 0x2C) {
        uint8_t descriptor[9] = {};
        reader.Read(descriptor, sizeof(descriptor));
        if (descriptor[8] & 0x80) reader.Skip(static_cast<int32_t>(ColourTableBytes(descriptor[8])));
        reader.ReadByte();  // the code size
        for (uint32_t n = 0;; ++n) {
          if (n > maxSubBlocks) {
            RawTrace("%s.%d(%d).\r\n", "KGIFFileType::ScanThisFileType", __LINE__, static_cast<int>(n));
            bad = true;
            break;
          }
          const uint8_t size = reader.ReadByte();
          reader.Skip(size);
          if (reader.Tell() > kWalkLimit || reader.Tell() <= start) {
            bad = true;
            break;
          }
          if (size == 0) break;
        }
      } else if (kind == 0x3B) {
        trailer = true;
        break;
      }
    } while (reader.Tell() > start && !bad && blocks < kMaxBlocks && reader.Tell() < kWalkLimit);
    if (!trailer) return -1;
    return int64_t(reader.Tell()) + 1;
  }
};

}  // namespace

IRawFileType* CreateGIFFileType() { return new (std::nothrow) KGIFFileType(); }
