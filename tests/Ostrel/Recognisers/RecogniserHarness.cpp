/*
 * Feeds a recogniser an image held in memory, block by block, and gathers what it reports; the
 * rest builds such sectors field by field. StartScan returns a handle that is ready for ScanImage,
 * which neither starts nor ends the scan itself, so a caller holding a bare recogniser must call
 * BeginScan first.
 */
#include "Ostrel/Recognisers/RecogniserHarness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace recogtest {

int32_t MemoryVolume::ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept {
  ++reads;
  furthest = std::max(furthest, firstSector + count);
  auto* out = static_cast<uint8_t*>(buffer);
  const uint64_t bytes = uint64_t(count) * kRawVolumeSectorBytes;
  // Zeroed before the copy, so a read that straddles the end of the image returns its real bytes
  // followed by zeros, and one wholly past the end returns zeros and still reports success.
  std::memset(out, 0, bytes);
  const uint64_t from = firstSector * kRawVolumeSectorBytes;
  if (from < image_->size()) std::memcpy(out, image_->data() + from, std::min<uint64_t>(bytes, image_->size() - from));
  return 0;
}

TypeHandle StartScan(IRawFileType* (*creator)()) {
  TypeHandle type(creator());
  if (type) {
    type->Initiate();
    type->BeginScan();
  }
  return type;
}

std::vector<RawFoundFile> ScanImage(IRawFileType* type, const std::vector<uint8_t>& image, uint32_t sectorSize,
                                    int32_t blockSectors, uint64_t firstSector, IRawScanVolume* volume) {
  MemoryVolume imageVolume(&image);
  if (!volume) volume = &imageVolume;
  RecordingSink all;
  const uint64_t sectors = image.size() / sectorSize;
  // blockSectors must be above zero or the loop never advances. With 10 sectors and blocks of 3
  // the counts are 3, 3, 3 and 1; bytes after the last whole sector are never handed over.
  for (uint64_t at = 0; at < sectors; at += uint64_t(blockSectors)) {
    const auto count = static_cast<int32_t>(std::min<uint64_t>(uint64_t(blockSectors), sectors - at));
    const RawScanBlock block = {firstSector + at, image.data() + at * sectorSize, count, sectorSize, volume};
    RecordingSink sink;
    type->ScanThisFileType(&block, &sink);
    all.found.insert(all.found.end(), sink.found.begin(), sink.found.end());
  }
  return all.found;
}

Sectors::Sectors(uint32_t count, uint32_t sectorSize, uint8_t fill)
    : sectorSize_(sectorSize), bytes_(size_t(count) * sectorSize, fill) {}

Sectors& Sectors::Put(uint64_t offset, std::string_view bytes) {
  // A description that writes outside its sectors is a broken test.
  if (offset > bytes_.size() || bytes.size() > bytes_.size() - offset) std::abort();
  std::memcpy(bytes_.data() + offset, bytes.data(), bytes.size());
  return *this;
}

Sectors& Sectors::PutU16BE(uint64_t offset, uint16_t value) {
  const char b[2] = {char(value >> 8), char(value)};
  return Put(offset, std::string_view(b, 2));
}

Sectors& Sectors::PutU32BE(uint64_t offset, uint32_t value) {
  const char b[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  return Put(offset, std::string_view(b, 4));
}

Sectors& Sectors::PutU32LE(uint64_t offset, uint32_t value) {
  const char b[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
  return Put(offset, std::string_view(b, 4));
}

Sectors& Sectors::PutU64LE(uint64_t offset, uint64_t value) {
  // Low half first: 0x140000000 is stored as 0x40000000 at offset and 1 at offset + 4.
  PutU32LE(offset, uint32_t(value));
  return PutU32LE(offset + 4, uint32_t(value >> 32));
}

}  // namespace recogtest
