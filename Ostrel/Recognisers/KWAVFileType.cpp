// WAVE sound: a RIFF form of type "WAVE" whose first chunk is "fmt ". The RIFF size
// field counts the bytes after the 8-byte chunk header.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

// Any size field that is not negative is reported, so the file is at least 8 bytes.
constexpr int64_t kThreshold = 0 + 8;

}  // namespace

HeaderVerdict TestWAVHeader(const SectorView& sector) {
  if (sector.size() <= 16) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "RIFF") || !sector.Matches(8, "WAVE") || !sector.Matches(12, "fmt "))
    return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(4), 1, 8));
}

namespace {

constexpr StreamingRule kRule = {TestWAVHeader, kThreshold, nullptr};

class KWAVFileType final : public KStreamingFileType {
 public:
  KWAVFileType() : KStreamingFileType(kRawTypeWAV, kRule) {}
};

}  // namespace

IRawFileType* CreateWAVFileType() { return new (std::nothrow) KWAVFileType(); }
