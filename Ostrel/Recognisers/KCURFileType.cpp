// Windows cursors: the icon directory with kind 2, sized the same way as icons.
#include <new>

#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"
#include "Recognisers/StreamingHeaders.h"

HeaderVerdict TestCURHeader(const SectorView& sector) {
  if (sector.size() <= 16) return HeaderVerdict::NotHeader();
  return TestIconDirectory(sector, 2);
}

namespace {

constexpr StreamingRule kRule = {TestCURHeader, 128, nullptr};

class KCURFileType final : public KStreamingFileType {
 public:
  KCURFileType() : KStreamingFileType(kRawTypeCUR, kRule) {}
};

}  // namespace

IRawFileType* CreateCURFileType() { return new (std::nothrow) KCURFileType(); }
