// Casio QV camera images. The header carries no length, so every header is reported
// with its size left to the host, which applies the Casio limits. The type keeps no
// maximum of its own.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestCAMHeader(const SectorView& sector) {
  if (sector.size() <= 4) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "\x07\x20\x4D\x4D")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::OpenSize();
}

namespace {

constexpr StreamingRule kRule = {TestCAMHeader, 0, nullptr};

class KCAMFileType final : public KStreamingFileType {
 public:
  KCAMFileType() : KStreamingFileType(kRawTypeCAM, kRule) {}

  // Every report leaves the size open, so a maximum would have nothing to cut.
  int64_t SetMaxFileSize(int64_t max) noexcept override { return max; }
};

}  // namespace

IRawFileType* CreateCAMFileType() { return new (std::nothrow) KCAMFileType(); }
