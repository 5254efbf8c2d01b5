// PDF documents: "%PDF-" and a version "d.d". A linearized document states its length
// ("/L n") in the dictionary in its first sector; any other document stays open until
// a sector holds "%%EOF", and ends one byte (the line end) after that text.
#include <cstdint>
#include <limits>
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

bool IsDigit(uint8_t value) { return value >= '0' && value <= '9'; }
bool IsSpace(uint8_t value) { return value == ' ' || (value >= '\t' && value <= '\r'); }

}  // namespace

int64_t FindPDFLengthField(const SectorView& sector) {
  const uint8_t* data = sector.data();
  if (!data) return 0;
  // The text is searched only before the sector's first zero byte.
  uint64_t limit = 0;
  while (limit < sector.size() && data[limit] != 0) ++limit;
  uint64_t at = limit;
  for (uint64_t i = 0; i + 3 <= limit; ++i) {
    if (data[i] == '/' && data[i + 1] == 'L' && data[i + 2] == ' ') {
      at = i + 3;
      break;
    }
  }
  if (at >= limit) return 0;
  // Read as a signed long integer: white space, a sign, digits; saturated, not wrapped.
  while (at < limit && IsSpace(data[at])) ++at;
  bool negative = false;
  if (at < limit && (data[at] == '+' || data[at] == '-')) negative = data[at++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; at < limit && IsDigit(data[at]); ++at) {
    const int digit = data[at] - '0';
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

HeaderVerdict TestPDFHeader(const SectorView& sector) {
  if (sector.size() <= 8) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "%PDF-") || !IsDigit(sector.Byte(5)) || sector.Byte(6) != '.' || !IsDigit(sector.Byte(7)))
    return HeaderVerdict::NotHeader();
  // 0 (no length given) keeps the file open for the end marker.
  return HeaderVerdict::Sized(FindPDFLengthField(sector));
}

namespace {

constexpr EndMarker kEnd = {"%%EOF", 4, 6};
constexpr StreamingRule kRule = {TestPDFHeader, 512, &kEnd};

class KPDFFileType final : public KStreamingFileType {
 public:
  KPDFFileType() : KStreamingFileType(kRawTypePDF, kRule) {}
};

}  // namespace

IRawFileType* CreatePDFFileType() { return new (std::nothrow) KPDFFileType(); }
