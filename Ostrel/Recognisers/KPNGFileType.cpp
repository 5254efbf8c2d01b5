// PNG images: the 8-byte signature. The header holds no length; the file ends with the
// IEND chunk's type and its fixed CRC.
#include <new>
#include <string_view>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestPNGHeader(const SectorView& sector) {
  if (sector.size() <= 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "\x89PNG\r\n\x1A\n")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Unsized();
}

namespace {

using namespace std::string_view_literals;

constexpr EndMarker kEnd = {"IEND\xAE\x42\x60\x82"sv, 8, 8};
constexpr StreamingRule kRule = {TestPNGHeader, 256, &kEnd};

class KPNGFileType final : public KStreamingFileType {
 public:
  KPNGFileType() : KStreamingFileType(kRawTypePNG, kRule) {}
};

}  // namespace

IRawFileType* CreatePNGFileType() { return new (std::nothrow) KPNGFileType(); }
