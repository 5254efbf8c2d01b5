// WinHelp files: the magic 3F 5F 03 00, the directory's offset, the first free block,
// and the whole file's size at 12.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestHLPHeader(const SectorView& sector) {
  if (sector.size() <= 16) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "\x3F\x5F\x03\x00")) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(12)));
}

namespace {

constexpr StreamingRule kRule = {TestHLPHeader, 256, nullptr};

class KHLPFileType final : public KStreamingFileType {
 public:
  KHLPFileType() : KStreamingFileType(kRawTypeHLP, kRule) {}
};

}  // namespace

IRawFileType* CreateHLPFileType() { return new (std::nothrow) KHLPFileType(); }
