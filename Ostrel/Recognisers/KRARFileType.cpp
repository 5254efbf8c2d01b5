// RAR archives of the 1.5 to 4.x format: the marker block and the first byte of a
// plain main header's CRC. The headers hold no archive length; the archive ends with
// its fixed 7-byte end-of-archive block.
#include <new>
#include <string_view>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestRARHeader(const SectorView& sector) {
  if (sector.size() <= 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "Rar!\x1A\x07\0\xCF")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Unsized();
}

namespace {

using namespace std::string_view_literals;

constexpr EndMarker kEnd = {"\xC4\x3D\x7B\x00\x40\x07\x00"sv, 7, 7};
constexpr StreamingRule kRule = {TestRARHeader, 256, &kEnd};

class KRARFileType final : public KStreamingFileType {
 public:
  KRARFileType() : KStreamingFileType(kRawTypeRAR, kRule) {}
};

}  // namespace

IRawFileType* CreateRARFileType() { return new (std::nothrow) KRARFileType(); }
