// 3GP video: the 3gp4 or 3gp5 file-type box, then "moov", "free", "mdat" or "uuid" boxes.
#include <new>
#include <string_view>

#include "Recognisers/KMP4FamilyFileType.h"
#include "Recognisers/WalkCreators.h"

namespace {

using namespace std::string_view_literals;

constexpr std::string_view kFileTypeBoxes[] = {
    "\0\0\0\x14" "ftyp3gp4\0\0\x02\0" "3gp4"sv,
    "\0\0\0\x20" "ftyp3gp5\0\0\x03\0" "3gp53gp43g2aisom"sv,
};
constexpr std::string_view kAllowedBoxes[] = {"moov", "free", "mdat", "uuid"};

class K3GPFileType final : public KMP4FamilyFileType {
 public:
  K3GPFileType() : KMP4FamilyFileType(kRawType3GP, kFileTypeBoxes, kAllowedBoxes) {}
};

}  // namespace

IRawFileType* Create3GPFileType() { return new (std::nothrow) K3GPFileType(); }
