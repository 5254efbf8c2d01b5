// Outlook Express message stores: a fixed 16-byte class signature whose fifth byte
// tells folders from message files, and a length field at 0x7C; the file runs 4 KiB
// beyond that length.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

namespace {

constexpr int64_t kBeyondLength = 4096;

}  // namespace

HeaderVerdict TestDBXHeader(const SectorView& sector) {
  if (sector.size() < 128) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "\xCF\xAD\x12\xFE") || !sector.Matches(5, "\xFD\x74\x6F\x66\xE3\xD1\x11\x9A\x4E\x00\xC0"))
    return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(0x7C), 1, kBeyondLength));
}

namespace {

constexpr StreamingRule kRule = {TestDBXHeader, 256, nullptr};

class KDBXFileType final : public KStreamingFileType {
 public:
  KDBXFileType() : KStreamingFileType(kRawTypeDBX, kRule) {}
};

}  // namespace

IRawFileType* CreateDBXFileType() { return new (std::nothrow) KDBXFileType(); }
