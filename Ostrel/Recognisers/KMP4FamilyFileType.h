// The MP4 family (3GP, M4A, MP4): a sector that starts with one of the type's known
// file-type boxes, followed by up to three top-level boxes of the types the family
// allows. The file is sized by those boxes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "Recognisers/KStreamingFileType.h"

class KMP4FamilyFileType : public KStreamingFileType {
 public:
  // Reported sizes below this are left to the host.
  static constexpr int64_t kThreshold = 512;

 protected:
  // fileTypeBoxes: the exact file-type boxes a file may start with; allowedBoxes: the
  // four-character types of the boxes that may follow. Both outlive the object.
  KMP4FamilyFileType(RawFileTypeIndex index, std::span<const std::string_view> fileTypeBoxes,
                     std::span<const std::string_view> allowedBoxes);
  ~KMP4FamilyFileType() override = default;

  // Sized with the end of the walk when it reaches the threshold; OpenSize when the
  // walk ends shorter; NotHeader when the box after the file-type box is not allowed.
  HeaderVerdict TestHeader(const Sector& sector) const override;

 private:
  bool IsAllowed(std::string_view type) const;

  std::span<const std::string_view> m_FileTypeBoxes;
  std::span<const std::string_view> m_AllowedBoxes;
};
