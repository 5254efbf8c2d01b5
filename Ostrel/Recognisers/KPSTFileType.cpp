// Outlook personal stores: "!BDN". The file's end offset sits at 0xA8 in the older
// 32-bit form and at 0xB8 (its low half) in the 64-bit form; the larger of the two
// i32 there is taken as the size, so either form is sized.
#include <algorithm>
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestPSTHeader(const SectorView& sector) {
  if (sector.size() < 192) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "!BDN")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(std::max(sector.I32LE(0xA8), sector.I32LE(0xB8))));
}

namespace {

constexpr StreamingRule kRule = {TestPSTHeader, 256, nullptr};

class KPSTFileType final : public KStreamingFileType {
 public:
  KPSTFileType() : KStreamingFileType(kRawTypePST, kRule) {}
};

}  // namespace

IRawFileType* CreatePSTFileType() { return new (std::nothrow) KPSTFileType(); }
