// GIMP images: "gimp xcf file" (the first version) or "gimp xcf v" and a version
// number. The header gives no length, so every header is reported with its size left
// to the host, which applies the camera limits.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestXCFHeader(const SectorView& sector) {
  if (sector.size() < 13) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "gimp xcf file") && !sector.Matches(0, "gimp xcf v")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::OpenSize();
}

namespace {

constexpr StreamingRule kRule = {TestXCFHeader, 0, nullptr};

class KXCFFileType final : public KStreamingFileType {
 public:
  KXCFFileType() : KStreamingFileType(kRawTypeXCF, kRule) {}
};

}  // namespace

IRawFileType* CreateXCFFileType() { return new (std::nothrow) KXCFFileType(); }
