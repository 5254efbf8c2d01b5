// AVI clips: a RIFF form of type "AVI " whose first chunk is a list. The RIFF size field
// counts the bytes after the 8-byte chunk header.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

// The size field must be at least 256, so the file is at least 256 + 8 bytes.
constexpr int64_t kThreshold = 256 + 8;

}  // namespace

HeaderVerdict TestAVIHeader(const SectorView& sector) {
  if (sector.size() <= 16) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "RIFF") || !sector.Matches(8, "AVI ") || !sector.Matches(12, "LIST"))
    return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(4), 1, 8));
}

namespace {

constexpr StreamingRule kRule = {TestAVIHeader, kThreshold, nullptr};

class KAVIFileType final : public KStreamingFileType {
 public:
  KAVIFileType() : KStreamingFileType(kRawTypeAVI, kRule) {}
};

}  // namespace

IRawFileType* CreateAVIFileType() { return new (std::nothrow) KAVIFileType(); }
