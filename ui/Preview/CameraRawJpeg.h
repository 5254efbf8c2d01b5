// Finding and copying the JPEG that camera-raw files keep beside their raw data: raw
// files built on TIFF (image file directories) and CRW files (a CIFF heap marked
// "HEAPCCDR"). Nothing here decodes image data; the extractors only find where the
// JPEG lies and copy its bytes. Every offset, length and count read from the file is
// checked against the file's size before it is followed, and the CIFF walk is bounded
// in depth and in entries. No Qt: the fuzz target links this file on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Where a raw file's bytes come from: an open file, or memory for tests and fuzzing.
class RawByteSource {
 public:
  virtual ~RawByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies up to length bytes from offset; returns how many were delivered (fewer, or
  // 0, at and past the end).
  virtual size_t ReadAt(uint64_t offset, void* buffer, size_t length) const = 0;
};

class MemoryByteSource : public RawByteSource {
 public:
  MemoryByteSource(const void* data, size_t size) : m_pData(static_cast<const uint8_t*>(data)), m_nSize(size) {}
  uint64_t Size() const override { return m_nSize; }
  size_t ReadAt(uint64_t offset, void* buffer, size_t length) const override;

 private:
  const uint8_t* m_pData;
  size_t m_nSize;
};

// Reads numbers in the file's byte order from a position that moves as it reads.
// Bytes past the end read as 0.
class CByteOrderReader {
 public:
  explicit CByteOrderReader(const RawByteSource& source) : m_Source(source) {}
  // 0 little-endian (the start), 1 big-endian.
  void SetByteOrder(int order) { m_nByteOrder = order; }
  int GetByteOrder() const { return m_nByteOrder; }
  void Seek(uint64_t position) { m_nPosition = position; }
  uint64_t Tell() const { return m_nPosition; }
  uint16_t ReadU16();
  uint32_t ReadU32();

 private:
  const RawByteSource& m_Source;
  int m_nByteOrder = 0;
  uint64_t m_nPosition = 0;
};

// What is kept of one image file directory; 0 until a tag sets a field.
struct TiffIfdInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t dataOffset = 0;
  int32_t dataLength = 0;
};

struct TiffEntryHeader {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
};

// Where a JPEG lies in the file.
struct JpegLocation {
  uint64_t offset = 0;
  uint64_t length = 0;
};

constexpr int kMaxTiffIfds = 10;
constexpr int kMaxTiffIfdEntries = 512;
constexpr int kMaxCiffEntries = 256;
// A CIFF heap nested deeper than this is taken to hold no JPEG; no real file nests
// more than two levels.
constexpr int kMaxCiffDepth = 8;
// Directory entries a whole CRW walk looks at, over all its heaps.
constexpr int kMaxCiffWalkEntries = 4096;

// Reads tag, type and count at the reader's position, then leaves the reader on the
// value: the 4-byte field itself, or where the field points when the value is larger.
TiffEntryHeader ReadTiffEntryHeader(CByteOrderReader& reader);

// Parses the directory at the reader's position into records[index]. 1 parsed, 0
// refused (an entry count below 0 or above 512).
int ParseTiffIfd(TiffIfdInfo* records, int index, CByteOrderReader& reader);

// Walks the CIFF heap of heapLength bytes at heapStart, and the heaps inside it, for the
// embedded JPEG (tag 0x2007); a later match replaces an earlier one. 1 when the heap's
// directory was read, 0 when it was refused. entryBudget counts down over the walk.
int FindCiffJpeg(JpegLocation* found, const RawByteSource& source, uint64_t heapStart,
                 uint64_t heapLength, int depth, int* entryBudget);

// The JPEG of a TIFF-based raw file, or of a CRW file, checked to lie inside the file.
bool LocateJpegInTiffRaw(const RawByteSource& source, JpegLocation* found);
bool LocateJpegInCrw(const RawByteSource& source, JpegLocation* found);

// Copy the embedded JPEG of the raw file at source into a new file at destination
// (created with O_EXCL: an existing file is never replaced or removed). 1 when the
// JPEG was written; 0 otherwise, and then no destination file was left behind.
int ExtractJpegFromTiffRaw(const std::string& source, const std::string& destination);
int ExtractJpegFromCrw(const std::string& source, const std::string& destination);
