// ZIP archives whose first entry is stored plainly: a local file header that needs
// version 1.0 and sets no flags. The archive ends with the end-of-central-directory
// record on disk 0; its 22 fixed bytes end the file, so a trailing comment is left out.
#include <new>
#include <string_view>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestZIPHeader(const SectorView& sector) {
  if (sector.size() <= 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "PK\x03\x04\x0A\0\0\0")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Unsized();
}

namespace {

using namespace std::string_view_literals;

constexpr EndMarker kEnd = {"PK\x05\x06\0\0\0\0"sv, 8, 22};
constexpr StreamingRule kRule = {TestZIPHeader, 256, &kEnd};

class KZIPFileType final : public KStreamingFileType {
 public:
  KZIPFileType() : KStreamingFileType(kRawTypeZIP, kRule) {}
};

}  // namespace

IRawFileType* CreateZIPFileType() { return new (std::nothrow) KZIPFileType(); }
