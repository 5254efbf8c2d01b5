// Runs one Deep Scan recogniser over a medium in blocks, as the Deep Scan reader does,
// through a sink that checks what it is told.
#pragma once

#include <cstdint>

#include "IRawFileType.h"
#include "RawScanVolume.h"

namespace fuzzing {

struct ScanShape {
  uint64_t firstSector;   // the medium sector of the first scanned byte
  uint32_t sectorSize;    // the size the blocks state
  int32_t blockSectors;   // sectors per block; the last block may be shorter
};

// data holds size bytes to scan, zero-filled after them to a whole last sector; the
// volume reads the same medium, so data[0] is volume sector firstSector when
// sectorSize is 2048.
void ScanInBlocks(IRawFileType* type, const uint8_t* data, uint64_t size, IRawScanVolume* volume,
                  const ScanShape& shape);

}  // namespace fuzzing
