#include "Recognisers/KMP4FamilyFileType.h"

#include "Reader/KRawFileReader.h"
#include "Recognisers/ByteOrder.h"

namespace {

constexpr uint32_t kMinSectorBytes = 512;
constexpr uint32_t kBoxHeaderBytes = 8;
constexpr int kBoxesFollowed = 3;

constexpr StreamingRule kRule = {nullptr, KMP4FamilyFileType::kThreshold, nullptr};

}  // namespace

KMP4FamilyFileType::KMP4FamilyFileType(RawFileTypeIndex index, std::span<const std::string_view> fileTypeBoxes,
                                       std::span<const std::string_view> allowedBoxes)
    : KStreamingFileType(index, kRule), m_FileTypeBoxes(fileTypeBoxes), m_AllowedBoxes(allowedBoxes) {}

bool KMP4FamilyFileType::IsAllowed(std::string_view type) const {
  for (std::string_view allowed : m_AllowedBoxes) {
    if (type == allowed) return true;
  }
  return false;
}

HeaderVerdict KMP4FamilyFileType::TestHeader(const Sector& sector) const {
  // Every file-type box names itself at offset 4: one compare turns most sectors away.
  if (sector.bytes.size() < kMinSectorBytes || !sector.bytes.Matches(4, "ftyp")) return HeaderVerdict::NotHeader();
  uint64_t end = 0;
  for (std::string_view box : m_FileTypeBoxes) {
    if (sector.bytes.Matches(0, box)) {
      end = box.size();
      break;
    }
  }
  if (end == 0) return HeaderVerdict::NotHeader();

  KRawFileReader reader(sector.block, sector.number);
  int followed = 0;
  for (; followed < kBoxesFollowed; ++followed) {
    // A box header the 32-bit reader cannot reach counts as a box of another type.
    uint8_t header[kBoxHeaderBytes];
    if (end + kBoxHeaderBytes > UINT32_MAX) break;
    reader.Seek(static_cast<uint32_t>(end));
    if (!reader.Read(header, sizeof(header))) break;
    if (!IsAllowed(std::string_view(reinterpret_cast<const char*>(header + 4), 4))) break;
    // Sizes as stored: 0 (to the end of the file) and 1 (a 64-bit size follows) are
    // not told apart from others.
    end += LoadU32BE(header);
  }
  if (followed == 0) return HeaderVerdict::NotHeader();
  // Whether complete or not, the size is capped and kept off the threshold like every
  // other type's; a walk that ends short of it leaves the size to the host.
  return end >= uint64_t(kThreshold) ? HeaderVerdict::Sized(static_cast<int64_t>(end)) : HeaderVerdict::OpenSize();
}
