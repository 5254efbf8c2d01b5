// Rollei digital camera pictures. The header gives no length, so every header is
// reported with its size left to the host, which applies the camera limits.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestRDCHeader(const SectorView& sector) {
  // The signature is nine bytes, so a sector must hold all nine of them.
  if (sector.size() < 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "DSC-Image")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::OpenSize();
}

namespace {

constexpr StreamingRule kRule = {TestRDCHeader, 0, nullptr};

class KRDCFileType final : public KStreamingFileType {
 public:
  KRDCFileType() : KStreamingFileType(kRawTypeRDC, kRule) {}
};

}  // namespace

IRawFileType* CreateRDCFileType() { return new (std::nothrow) KRDCFileType(); }
