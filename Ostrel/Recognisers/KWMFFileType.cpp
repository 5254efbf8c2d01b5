// Placeable Windows metafiles: the key D7 CD C6 9A opens a 22-byte placeable header,
// and the metafile header that follows it holds the metafile's size in 16-bit words
// at file offset 28.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

constexpr int64_t kPlaceableHeaderBytes = 22;

}  // namespace

HeaderVerdict TestWMFHeader(const SectorView& sector) {
  if (sector.size() <= 32) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "\xD7\xCD\xC6\x9A")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(28), 2, kPlaceableHeaderBytes));
}

namespace {

constexpr StreamingRule kRule = {TestWMFHeader, 256, nullptr};

class KWMFFileType final : public KStreamingFileType {
 public:
  KWMFFileType() : KStreamingFileType(kRawTypeWMF, kRule) {}
};

}  // namespace

IRawFileType* CreateWMFFileType() { return new (std::nothrow) KWMFFileType(); }
