// The volume as a Deep Scan recogniser sees it: the one read it may call to reach
// sectors beyond the block it was handed.
#pragma once

#include <cstdint>

// Sectors the volume reads are 2048 bytes each, whatever sector size a block states.
constexpr uint32_t kRawVolumeSectorBytes = 2048;

// The engine's volume interface derives from this class, so the read sits in the same
// slot for the program and the plug-in. The plug-in neither owns nor deletes a volume.
class IRawScanVolume {
 protected:
  // Declared first so that it takes the first slot, as in the engine's volume.
  virtual ~IRawScanVolume() = default;

 public:
  // Reads count sectors of kRawVolumeSectorBytes from firstSector into buffer, which
  // must hold count * kRawVolumeSectorBytes bytes. 0 on success, else an error number.
  virtual int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept = 0;
};
