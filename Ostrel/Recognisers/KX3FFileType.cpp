// Sigma/Foveon X3 raw pictures: "FOVb". The file's directory sits at its end, so every
// header is reported with its size left to the host, which applies the camera limits.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestX3FHeader(const SectorView& sector) {
  if (sector.size() < 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "FOVb")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::OpenSize();
}

namespace {

constexpr StreamingRule kRule = {TestX3FHeader, 0, nullptr};

class KX3FFileType final : public KStreamingFileType {
 public:
  KX3FFileType() : KStreamingFileType(kRawTypeX3F, kRule) {}
};

}  // namespace

IRawFileType* CreateX3FFileType() { return new (std::nothrow) KX3FFileType(); }
