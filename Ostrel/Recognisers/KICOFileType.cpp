// Windows icons, and the directory icons share with cursors: a 6-byte header (zero,
// kind, entry count), then one 16-byte entry per image (width, height, colours,
// reserved, planes, bits, image bytes at 8, image offset at 12), then the images.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

constexpr uint32_t kHeaderBytes = 6;
constexpr uint32_t kEntryBytes = 16;

bool IsSide(uint8_t value) { return value >= 1 && value <= 127; }

}  // namespace

HeaderVerdict TestIconDirectory(const SectorView& sector, uint8_t kind) {
  const char header[4] = {0, 0, static_cast<char>(kind), 0};
  if (!sector.Matches(0, std::string_view(header, 4))) return HeaderVerdict::NotHeader();
  const uint32_t count = sector.Byte(4);
  if (count < 1 || count > 127) return HeaderVerdict::NotHeader();
  if (!sector.Holds(0, kHeaderBytes + uint64_t(count) * kEntryBytes)) return HeaderVerdict::NotHeader();
  // The images follow the directory back to back; 127 counts of up to 4 GiB each fit
  // easily in 64 bits.
  int64_t size = kHeaderBytes + int64_t(count) * kEntryBytes;
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t entry = kHeaderBytes + uint64_t(i) * kEntryBytes;
    if (!IsSide(sector.Byte(entry)) || !IsSide(sector.Byte(entry + 1))) return HeaderVerdict::NotHeader();
    size += sector.U32LE(entry + 8);
  }
  return HeaderVerdict::Sized(size);
}

HeaderVerdict TestICOHeader(const SectorView& sector) {
  if (sector.size() < 512) return HeaderVerdict::NotHeader();
  return TestIconDirectory(sector, 1);
}

namespace {

constexpr StreamingRule kRule = {TestICOHeader, 128, nullptr};

class KICOFileType final : public KStreamingFileType {
 public:
  KICOFileType() : KStreamingFileType(kRawTypeICO, kRule) {}
};

}  // namespace

IRawFileType* CreateICOFileType() { return new (std::nothrow) KICOFileType(); }
