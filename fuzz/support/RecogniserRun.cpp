/*
 * Takes one recogniser through a complete scan: Initiate, BeginScan, a ScanThisFileType call per
 * block in rising sector order, EndScan, then a size-limits query. Each block gets a new sink,
 * which aborts the process on an unsound report, so a wrong result ends the run like a crash.
 */
#include "support/RecogniserRun.h"

#include <cstdlib>

#include "RawFoundFile.h"
#include "RawScanBlock.h"

namespace fuzzing {

namespace {

// A report is sound when its size is not negative and it starts no later than the
// last sector handed over so far.
class CheckingSink final : public IRawFoundFileSink {
 public:
  explicit CheckingSink(uint64_t lastSector) : m_LastSector(lastSector) {}
  void AddFoundFile(const RawFoundFile* file) noexcept override {
    if (!file || file->size < 0 || file->startSector > m_LastSector) std::abort();
  }

 private:
  uint64_t m_LastSector;
};

}  // namespace

void ScanInBlocks(IRawFileType* type, const uint8_t* data, uint64_t size, IRawScanVolume* volume,
                  const ScanShape& shape) {
  if (shape.sectorSize == 0 || shape.blockSectors <= 0) return;
  // Rounds up: 2049 bytes in 2048-byte sectors make 2 sectors, and the second is handed over
  // whole, which is why the caller must zero-fill after the data.
  const uint64_t sectors = (size + shape.sectorSize - 1) / shape.sectorSize;
  type->Initiate();
  type->BeginScan();
  for (uint64_t at = 0; at < sectors; at += static_cast<uint64_t>(shape.blockSectors)) {
    const uint64_t count = sectors - at < static_cast<uint64_t>(shape.blockSectors) ? sectors - at
                                                                                    : static_cast<uint64_t>(shape.blockSectors);
    const RawScanBlock block = {shape.firstSector + at, data + at * shape.sectorSize, static_cast<int32_t>(count),
                                shape.sectorSize, volume};
    // The block's last medium sector: firstSector 100, at 16 and count 8 give 123.
    CheckingSink sink(shape.firstSector + at + count - 1);
    type->ScanThisFileType(&block, &sink);
  }
  type->EndScan();
  RawSizeLimits limits{};
  type->GetSizeLimits(0, &limits, sizeof(limits));
}

}  // namespace fuzzing
