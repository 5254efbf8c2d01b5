// JPEG images that start with a JFIF segment, and the base of the camera JPEG type: a
// file is sized by stepping over its segments to the first baseline frame header or
// scan header, then searching on for the end-of-image marker.
#pragma once

#include <cstdint>
#include <memory>

#include "Recognisers/KStreamingFileType.h"

class KJPGFileType : public KStreamingFileType {
 public:
  KJPGFileType();

  // The header test: FF D8 FF and "JFIF" at offset 6. Reads nothing past sectorSize.
  virtual bool IsJpegHeader(const uint8_t* sector, int32_t sectorSize) const;

 protected:
  explicit KJPGFileType(RawFileTypeIndex index);
  ~KJPGFileType() override = default;

  // FF D8 FF, then the identifier of the first application segment at offset 6 (four
  // characters), compared without regard to case.
  static bool HasJpegSignature(const uint8_t* sector, int32_t sectorSize, const char* identifier);

  // The marker walk from the header sector: Sized with the offset just past the
  // end-of-image marker, or NotHeader when the walk fails.
  HeaderVerdict TestHeader(const Sector& sector) const override;

 private:
  // Offset just past FF D9, or -1. Reads no byte at or beyond limit.
  int64_t WalkMarkers(const Sector& sector, uint64_t limit) const;

  // The end search's chunk, made with the object so that a scan allocates nothing.
  std::unique_ptr<uint8_t[]> m_pChunk;
};
