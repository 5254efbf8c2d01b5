// What the Deep Scan reader gives the shared engines, stood in for by tests: a medium of
// 2048-byte sectors with samples laid at sector starts over filler, a volume over it
// that counts what it reads, a sink that keeps every report, and a scan that hands the
// medium to recognisers block by block as the Deep Scan reader does.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "IRawFileType.h"
#include "RawFoundFile.h"
#include "RawScanBlock.h"
#include "RawScanVolume.h"

namespace enginetest {

constexpr uint32_t kSector = 2048;

struct Found {
  uint64_t start;
  int64_t size;
  bool operator==(const Found&) const = default;
};

inline void PrintTo(const Found& found, std::ostream* out) { *out << "{" << found.start << ", " << found.size << "}"; }

class RecordingSink final : public IRawFoundFileSink {
 public:
  void AddFoundFile(const RawFoundFile* file) noexcept override { found.push_back({file->startSector, file->size}); }
  std::vector<Found> found;
};

// The medium's sectors; sectors past its end read as zeros. Counts sectors and bytes.
class CountingVolume final : public IRawScanVolume {
 public:
  explicit CountingVolume(const std::vector<uint8_t>* medium) : m_pMedium(medium) {}
  ~CountingVolume() override = default;
  int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept override;

  uint64_t calls = 0;
  uint64_t bytesRead = 0;

 private:
  const std::vector<uint8_t>* m_pMedium;
};

// A sample file from tests/fixtures/engine_samples; ".gz" samples are unpacked.
std::vector<uint8_t> Sample(const std::string& name);

class Medium {
 public:
  static constexpr uint32_t kZeroFill = 0;
  // Filler of distinct bytes, so no sector starts with a signature by accident, or
  // zeros for seed kZeroFill.
  explicit Medium(uint64_t sectors, uint32_t seed = 11);

  // Lays bytes at the start of sector; returns sector.
  uint64_t Place(uint64_t sector, const std::vector<uint8_t>& bytes);
  // Sectors that end where the bytes of sector `sector` plus length end.
  static uint64_t SectorsFor(uint64_t length) { return (length + kSector - 1) / kSector; }
  std::vector<uint8_t> Bytes(uint64_t sector, uint64_t length) const;
  uint64_t SectorCount() const { return m_Bytes.size() / kSector; }
  const std::vector<uint8_t>& bytes() const { return m_Bytes; }
  std::vector<uint8_t>& bytes() { return m_Bytes; }

 private:
  std::vector<uint8_t> m_Bytes;
};

struct ReleaseType {
  void operator()(IRawFileType* type) const {
    if (type) type->Release();
  }
};
using TypeHandle = std::unique_ptr<IRawFileType, ReleaseType>;

template <class FileType>
TypeHandle Make() {
  return TypeHandle(new FileType());
}

struct ScanResult {
  std::vector<std::vector<Found>> perType;  // in the order the types were given
  uint64_t bytesScanned = 0;                // the blocks' bytes
};

// BeginScan on every type, then the medium in blocks of blockSectors (the last one may
// be shorter), each block read through the volume and handed to every type in order,
// then EndScan.
ScanResult DeepScan(const std::vector<IRawFileType*>& types, const Medium& medium, int32_t blockSectors,
                    CountingVolume* volume = nullptr);

// One block over sectors of the medium, for tests that drive an engine by hand.
RawScanBlock BlockOf(const Medium& medium, uint64_t firstSector, int32_t sectorCount, IRawScanVolume* volume);

// Everything the plug-in traces while call runs, with the debugger output listening.
std::string CaptureTrace(const std::function<void()>& call);

// Little-endian and big-endian writers for building structures in tests.
void PutU16(std::vector<uint8_t>& bytes, uint64_t at, uint16_t value, bool bigEndian = false);
void PutU32(std::vector<uint8_t>& bytes, uint64_t at, uint32_t value, bool bigEndian = false);
void PutU64(std::vector<uint8_t>& bytes, uint64_t at, uint64_t value);
void PutText(std::vector<uint8_t>& bytes, uint64_t at, const std::string& text);
uint16_t GetU16(const std::vector<uint8_t>& bytes, uint64_t at, bool bigEndian = false);
uint32_t GetU32(const std::vector<uint8_t>& bytes, uint64_t at, bool bigEndian = false);

}  // namespace enginetest
