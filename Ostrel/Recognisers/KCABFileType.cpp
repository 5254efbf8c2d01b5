// Cabinet files: "MSCF", a reserved zero u32, and the cabinet's size in bytes at 8.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestCABHeader(const SectorView& sector) {
  if (sector.size() <= 16) return HeaderVerdict::NotHeader();
  if (!sector.Matches(0, "MSCF") || sector.U32LE(4) != 0) return HeaderVerdict::NotHeader();
  return HeaderVerdict::Sized(SizeFromField(sector.I32LE(8)));
}

namespace {

constexpr StreamingRule kRule = {TestCABHeader, 256, nullptr};

class KCABFileType final : public KStreamingFileType {
 public:
  KCABFileType() : KStreamingFileType(kRawTypeCAB, kRule) {}
};

}  // namespace

IRawFileType* CreateCABFileType() { return new (std::nothrow) KCABFileType(); }
