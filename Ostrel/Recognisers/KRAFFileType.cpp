// Fujifilm raw pictures. The header gives no length of the whole file, so every header
// is reported with its size left to the host, which applies the camera limits.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestRAFHeader(const SectorView& sector) {
  if (sector.size() < 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "FUJIFILM")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::OpenSize();
}

namespace {

constexpr StreamingRule kRule = {TestRAFHeader, 0, nullptr};

class KRAFFileType final : public KStreamingFileType {
 public:
  KRAFFileType() : KStreamingFileType(kRawTypeRAF, kRule) {}
};

}  // namespace

IRawFileType* CreateRAFFileType() { return new (std::nothrow) KRAFFileType(); }
