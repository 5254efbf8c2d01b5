// JPEG images from cameras: the walk of KJPGFileType, for files whose first application
// segment is "Exif". The segment's length steps over the thumbnail inside it, so the
// size is that of the outer image.
#include <new>

#include "Recognisers/KJPGFileType.h"
#include "Recognisers/WalkCreators.h"

namespace {

class KJPGCameraFileType final : public KJPGFileType {
 public:
  KJPGCameraFileType() : KJPGFileType(kRawTypeJPGCamera) {}

  bool IsJpegHeader(const uint8_t* sector, int32_t sectorSize) const override {
    return HasJpegSignature(sector, sectorSize, "Exif");
  }
};

}  // namespace

IRawFileType* CreateJPGCameraFileType() { return new (std::nothrow) KJPGCameraFileType(); }
