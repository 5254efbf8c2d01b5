// The block of sectors the host hands a recogniser, valid only during one scan call.
#pragma once

#include <cstdint>

#include "RawScanVolume.h"

struct RawScanBlock {
  uint64_t firstSector;    // medium sector of the block's first sector
  const uint8_t* data;     // the sectors back to back
  int32_t sectorCount;
  uint32_t sectorSize;     // bytes per sector (2048 on optical media)
  IRawScanVolume* volume;  // the volume the block came from, for reading further sectors
};
