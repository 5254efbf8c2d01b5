// ZSoft Paintbrush images: a 128-byte header (manufacturer 0x0A, a known version,
// run-length encoding 1, and zero filler from 74 to 127). The header holds no length;
// the file is ended by a fixed run of encoded bytes.
#include <new>
#include <string_view>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestPCXHeader(const SectorView& sector) {
  if (sector.size() < 128) return HeaderVerdict::NotHeader();
  const uint8_t version = sector.Byte(1);
  if (sector.Byte(0) != 0x0A || sector.Byte(2) != 1) return HeaderVerdict::NotHeader();
  if (version != 0 && version != 2 && version != 3 && version != 4 && version != 5) return HeaderVerdict::NotHeader();
  for (uint32_t i = 74; i < 128; ++i)
    if (sector.Byte(i) != 0) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Unsized();
}

namespace {

using namespace std::string_view_literals;

constexpr EndMarker kEnd = {"\xFC\xFC\xCC\xFC\xFC\xDC\xFC\xFC"sv, 8, 8};
constexpr StreamingRule kRule = {TestPCXHeader, 256, &kEnd};

class KPCXFileType final : public KStreamingFileType {
 public:
  KPCXFileType() : KStreamingFileType(kRawTypePCX, kRule) {}
};

}  // namespace

IRawFileType* CreatePCXFileType() { return new (std::nothrow) KPCXFileType(); }
