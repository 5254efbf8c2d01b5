// What the Deep Scan reader gives a recogniser, stood in for by tests: a found-file sink
// that keeps every report, a volume over bytes in memory, blocks cut from an image, and
// sectors written from a readable description.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "IRawFileType.h"
#include "RawFoundFile.h"
#include "RawScanBlock.h"
#include "RawScanVolume.h"

inline bool operator==(const RawFoundFile& a, const RawFoundFile& b) {
  return a.startSector == b.startSector && a.size == b.size;
}

inline void PrintTo(const RawFoundFile& file, std::ostream* out) {
  *out << "{" << file.startSector << ", " << file.size << "}";
}

namespace recogtest {

class RecordingSink : public IRawFoundFileSink {
 public:
  void AddFoundFile(const RawFoundFile* file) noexcept override { found.push_back(*file); }
  std::vector<RawFoundFile> found;
};

// A volume of 2048-byte sectors over an image; sectors past its end read as zeros. It
// counts its reads and remembers how far they went, so a test can tell how far a walk read.
class MemoryVolume : public IRawScanVolume {
 public:
  explicit MemoryVolume(const std::vector<uint8_t>* image) : image_(image) {}
  int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept override;
  int reads = 0;
  uint64_t furthest = 0;  // one past the last sector read

 private:
  const std::vector<uint8_t>* image_;
};

struct ReleaseType {
  void operator()(IRawFileType* type) const {
    if (type) type->Release();
  }
};
using TypeHandle = std::unique_ptr<IRawFileType, ReleaseType>;

// Makes a recogniser with its creator and starts a scan on it.
TypeHandle StartScan(IRawFileType* (*creator)());

// Hands the image to the recogniser in blocks of blockSectors sectors (the last block
// may be shorter), as the Deep Scan reader does, and returns everything reported. The
// blocks carry the given volume, or one over the image when none is given.
std::vector<RawFoundFile> ScanImage(IRawFileType* type, const std::vector<uint8_t>& image, uint32_t sectorSize,
                                    int32_t blockSectors, uint64_t firstSector = 0,
                                    IRawScanVolume* volume = nullptr);

// Sectors built by writing fields at offsets over a fill byte.
class Sectors {
 public:
  Sectors(uint32_t count, uint32_t sectorSize = 2048, uint8_t fill = 0x20);
  Sectors& Put(uint64_t offset, std::string_view bytes);
  Sectors& PutU16BE(uint64_t offset, uint16_t value);
  Sectors& PutU32BE(uint64_t offset, uint32_t value);
  Sectors& PutU32LE(uint64_t offset, uint32_t value);
  Sectors& PutU64LE(uint64_t offset, uint64_t value);
  // Offset of sector i's first byte.
  uint64_t At(uint32_t sector) const { return uint64_t(sector) * sectorSize_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint32_t sectorSize() const { return sectorSize_; }

 private:
  uint32_t sectorSize_;
  std::vector<uint8_t> bytes_;
};

}  // namespace recogtest
