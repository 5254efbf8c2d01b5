// Enhanced metafiles: the first record is the header record (type 1) with the " EMF"
// signature at 40 and the whole file's size in bytes at 48.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestEMFHeader(const SectorView& sector) {
  if (sector.size() <= 88) return HeaderVerdict::NotHeader();
  if (sector.U32LE(0) != 1 || !sector.Matches(40, " EMF")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(48)));
}

namespace {

constexpr StreamingRule kRule = {TestEMFHeader, 256, nullptr};

class KEMFFileType final : public KStreamingFileType {
 public:
  KEMFFileType() : KStreamingFileType(kRawTypeEMF, kRule) {}
};

}  // namespace

IRawFileType* CreateEMFFileType() { return new (std::nothrow) KEMFFileType(); }
