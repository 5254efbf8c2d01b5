// Windows bitmaps: "BM", the whole file's size at 2, two reserved zero words, and an
// info header of one of the three sizes bitmaps are written with.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestBMPHeader(const SectorView& sector) {
  if (sector.size() <= 16 || !sector.Holds(0, 18)) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "BM")) return HeaderVerdict::NotHeader();
  if (sector.U32LE(6) != 0) return HeaderVerdict::NotHeader();
  const int32_t infoSize = sector.I32LE(14);
  if (infoSize != 40 && infoSize != 108 && infoSize != 124) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(2)));
}

namespace {

constexpr StreamingRule kRule = {TestBMPHeader, 256, nullptr};

class KBMPFileType final : public KStreamingFileType {
 public:
  KBMPFileType() : KStreamingFileType(kRawTypeBMP, kRule) {}
};

}  // namespace

IRawFileType* CreateBMPFileType() { return new (std::nothrow) KBMPFileType(); }
