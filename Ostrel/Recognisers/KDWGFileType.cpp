// AutoCAD drawings: "AC10" and two version digits, then five zero bytes. The header
// holds no length; the file ends with the sentinel that closes its second header, and
// 20 bytes after that sentinel's first byte.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

bool IsDigit(uint8_t value) { return value >= '0' && value <= '9'; }

}  // namespace

HeaderVerdict TestDWGHeader(const SectorView& sector) {
  if (sector.size() <= 8 || !sector.Holds(0, 11)) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "AC10") || !IsDigit(sector.Byte(4)) || !IsDigit(sector.Byte(5)))
    return HeaderVerdict::NotHeader();
  if (!sector.Matches(6, "\0\0\0\0\0")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Unsized();
}

namespace {

constexpr EndMarker kEnd = {"\x2B\x84\xDE\x31\xD7\x6C\x60\x40\xAC\xDB\xBF\xF6\xED\xC3\x55\xFE", 20, 20};
constexpr StreamingRule kRule = {TestDWGHeader, 256, &kEnd};

class KDWGFileType final : public KStreamingFileType {
 public:
  KDWGFileType() : KStreamingFileType(kRawTypeDWG, kRule) {}
};

}  // namespace

IRawFileType* CreateDWGFileType() { return new (std::nothrow) KDWGFileType(); }
