// CorelDRAW drawings: a RIFF form of type "CDR" or "CDr" plus a version character,
// whose first chunk is "vrsn". The RIFF size field counts the bytes after the 8-byte
// chunk header.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestCDRHeader(const SectorView& sector) {
  if (sector.size() <= 16) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "RIFF") || !sector.Matches(12, "vrsn")) return HeaderVerdict::NotHeader();
  if (!sector.Matches(8, "CDR") && !sector.Matches(8, "CDr")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(4), 1, 8));
}

namespace {

constexpr StreamingRule kRule = {TestCDRHeader, 256, nullptr};

class KCDRFileType final : public KStreamingFileType {
 public:
  KCDRFileType() : KStreamingFileType(kRawTypeCDR, kRule) {}
};

}  // namespace

IRawFileType* CreateCDRFileType() { return new (std::nothrow) KCDRFileType(); }
