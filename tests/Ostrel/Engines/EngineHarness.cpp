/*
 * Gives the engine tests a disk held in memory and a scan loop to run over it. Samples are read
 * from fixture files, laid at sector starts of a Medium, and then handed to file types either one
 * block at a time through BlockOf or across the whole medium through DeepScan. Both paths describe
 * the same bytes: the block points at sectors in memory, while the volume serves reads from the
 * medium's vector. The Put and Get helpers edit or read fields inside such byte vectors without
 * checking bounds, so the offset and width must already fit.
 */
#include "Ostrel/Engines/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/TestSupport.h"

namespace enginetest {

int32_t CountingVolume::ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept {
  ++calls;
  bytesRead += uint64_t{count} * kSector;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  // The whole buffer is cleared first, so sectors past the end read as zeros even when the call
  // reports failure.
  std::memset(out, 0, uint64_t{count} * kSector);
  const uint64_t total = m_pMedium->size() / kSector;
  // Leaving here also keeps total - firstSector from wrapping around. A read that straddles the
  // end still copies what exists: on 4 sectors, 3 from sector 2 yield 4096 real bytes, 2048 zeros
  // and the result 1627.
  if (firstSector >= total) return 1627;
  const uint64_t available = std::min<uint64_t>(count, total - firstSector);
  std::memcpy(out, m_pMedium->data() + firstSector * kSector, available * kSector);
  return available == count ? 0 : 1627;
}

std::vector<uint8_t> Sample(const std::string& name) {
  const auto path = testsupport::FixturePath("engine_samples/" + name);
  const std::string suffix = ".gz";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
    testsupport::ScratchDir scratch;
    const auto unpacked = scratch / "sample";
    const std::string command = "gzip -dc '" + path.string() + "' > '" + unpacked.string() + "'";
    // A failed unpack gives an empty vector rather than an exception, so callers have to check for
    // it.
    if (testsupport::RunCommand(command) != 0) return {};
    return testsupport::ReadWholeFile(unpacked);
  }
  return testsupport::ReadWholeFile(path);
}

Medium::Medium(uint64_t sectors, uint32_t seed)
    : m_Bytes(seed == kZeroFill ? std::vector<uint8_t>(sectors * kSector, 0)
                                : testsupport::PatternBytes(sectors * kSector, seed)) {}

uint64_t Medium::Place(uint64_t sector, const std::vector<uint8_t>& bytes) {
  // The length is rounded up to whole sectors: 2049 bytes at sector 1 take sectors 1 and 2, so the
  // medium needs at least 3.
  if ((sector + SectorsFor(bytes.size())) * kSector > m_Bytes.size()) throw std::out_of_range("sample past the medium");
  std::copy(bytes.begin(), bytes.end(), m_Bytes.begin() + static_cast<std::ptrdiff_t>(sector * kSector));
  return sector;
}

std::vector<uint8_t> Medium::Bytes(uint64_t sector, uint64_t length) const {
  // Both ends are clamped to the medium, so a range past the end comes back shorter or empty.
  const uint64_t from = std::min<uint64_t>(sector * kSector, m_Bytes.size());
  const uint64_t to = std::min<uint64_t>(from + length, m_Bytes.size());
  return std::vector<uint8_t>(m_Bytes.begin() + static_cast<std::ptrdiff_t>(from),
                              m_Bytes.begin() + static_cast<std::ptrdiff_t>(to));
}

ScanResult DeepScan(const std::vector<IRawFileType*>& types, const Medium& medium, int32_t blockSectors,
                    CountingVolume* volume) {
  CountingVolume ownVolume(&medium.bytes());
  if (!volume) volume = &ownVolume;
  ScanResult result;
  result.perType.resize(types.size());
  for (IRawFileType* type : types) type->BeginScan();
  std::vector<uint8_t> block;
  const uint64_t total = medium.SectorCount();
  for (uint64_t at = 0; at < total; at += static_cast<uint64_t>(blockSectors)) {
    // The last block shrinks to what is left: 10 sectors in blocks of 4 are scanned as 4, 4 and 2.
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(blockSectors), total - at));
    block.assign(uint64_t{count} * kSector, 0);
    // The host reads each block through the volume too; these bytes are the scan's own.
    volume->ReadSectors(at, block.data(), count);
    result.bytesScanned += block.size();
    RawScanBlock scanBlock{at, block.data(), static_cast<int32_t>(count), kSector, volume};
    for (size_t t = 0; t < types.size(); ++t) {
      // A fresh sink for each call keeps the types' reports apart. Appending them in block order
      // means perType[t] lists finds in the order the scan met them.
      RecordingSink sink;
      types[t]->ScanThisFileType(&scanBlock, &sink);
      result.perType[t].insert(result.perType[t].end(), sink.found.begin(), sink.found.end());
    }
  }
  for (IRawFileType* type : types) type->EndScan();
  return result;
}

RawScanBlock BlockOf(const Medium& medium, uint64_t firstSector, int32_t sectorCount, IRawScanVolume* volume) {
  if (sectorCount < 0 || firstSector + static_cast<uint64_t>(sectorCount) > medium.SectorCount()) {
    throw std::out_of_range("block past the medium");
  }
  // The block borrows the medium's bytes, so the medium must outlive it and must not be resized
  // meanwhile.
  return RawScanBlock{firstSector, medium.bytes().data() + firstSector * kSector, sectorCount, kSector, volume};
}

std::string CaptureTrace(const std::function<void()>& call) {
  setenv("ORVANE_DEBUG_OUTPUT", "1", 1);
  ::testing::internal::CaptureStderr();
  call();
  std::string text = ::testing::internal::GetCapturedStderr();
  unsetenv("ORVANE_DEBUG_OUTPUT");
  return text;
}

void PutU16(std::vector<uint8_t>& bytes, uint64_t at, uint16_t value, bool bigEndian) {
  bytes[at] = static_cast<uint8_t>(bigEndian ? value >> 8 : value);
  bytes[at + 1] = static_cast<uint8_t>(bigEndian ? value : value >> 8);
}

void PutU32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value, bool bigEndian) {
  for (int i = 0; i < 4; ++i) {
    // For 0x11223344 the first byte has shift 24 and value 0x11 when big-endian, shift 0 and value
    // 0x44 when little-endian.
    const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
    bytes[at + static_cast<uint64_t>(i)] = static_cast<uint8_t>(value >> shift);
  }
}

void PutU64(std::vector<uint8_t>& bytes, uint64_t at, uint64_t value) {
  // Low half first, each half little-endian, which makes all eight bytes little-endian.
  PutU32(bytes, at, static_cast<uint32_t>(value));
  PutU32(bytes, at + 4, static_cast<uint32_t>(value >> 32));
}

void PutText(std::vector<uint8_t>& bytes, uint64_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

uint16_t GetU16(const std::vector<uint8_t>& bytes, uint64_t at, bool bigEndian) {
  return bigEndian ? static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1])
                   : static_cast<uint16_t>(bytes[at + 1] << 8 | bytes[at]);
}

uint32_t GetU32(const std::vector<uint8_t>& bytes, uint64_t at, bool bigEndian) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    const int shift = bigEndian ? 8 * (3 - i) : 8 * i;
    // Widening before the shift matters: a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    value |= uint32_t{bytes[at + static_cast<uint64_t>(i)]} << shift;
  }
  return value;
}

}  // namespace enginetest
