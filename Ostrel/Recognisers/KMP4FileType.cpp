// MP4 video: the "isom" (compatible with "mp41") or "MSNV" file-type box, then "moov",
// "free", "mdat" or "uuid" boxes.
#include <new>
#include <string_view>

#include "Recognisers/KMP4FamilyFileType.h"
#include "Recognisers/WalkCreators.h"

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kFileTypeBoxes[] = {
    "\0\0\0\x14" "ftypisom\0\0\x02\0" "mp41"sv,
    "\0\0\0\x14" "ftypMSNV\0\0\x02\0" "MSNV"sv,
};
constexpr std::string_view kAllowedBoxes[] = {"moov", "free", "mdat", "uuid"};

class KMP4FileType final : public KMP4FamilyFileType {
 public:
  KMP4FileType() : KMP4FamilyFileType(kRawTypeMP4, kFileTypeBoxes, kAllowedBoxes) {}
};

}  // namespace

IRawFileType* CreateMP4FileType() { return new (std::nothrow) KMP4FileType(); }
