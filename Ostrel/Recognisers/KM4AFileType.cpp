// MP4 audio: the "M4A " file-type box, then "moov", "free" or "mdat" boxes.
#include <new>
#include <string_view>

#include "Recognisers/KMP4FamilyFileType.h"
#include "Recognisers/WalkCreators.h"

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kFileTypeBoxes[] = {
    "\0\0\0\x20" "ftypM4A \0\0\0\0" "M4A mp42isom\0\0\0\0"sv,
};
constexpr std::string_view kAllowedBoxes[] = {"moov", "free", "mdat"};

class KM4AFileType final : public KMP4FamilyFileType {
 public:
  KM4AFileType() : KMP4FamilyFileType(kRawTypeM4A, kFileTypeBoxes, kAllowedBoxes) {}
};

}  // namespace

IRawFileType* CreateM4AFileType() { return new (std::nothrow) KM4AFileType(); }
