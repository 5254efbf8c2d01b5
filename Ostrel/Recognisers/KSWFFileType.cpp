// Flash movies: "FWS" (plain) or "CWS" (compressed), a version byte, and the length of
// the movie at 4.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestSWFHeader(const SectorView& sector) {
  if (sector.size() <= 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "FWS") && !sector.Matches(0, "CWS")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(4)));
}

namespace {

constexpr StreamingRule kRule = {TestSWFHeader, 256, nullptr};

class KSWFFileType final : public KStreamingFileType {
 public:
  KSWFFileType() : KStreamingFileType(kRawTypeSWF, kRule) {}
};

}  // namespace

IRawFileType* CreateSWFFileType() { return new (std::nothrow) KSWFFileType(); }
