// The sector pass of a Full Scan: every sector of the medium is read in chunks and each
// chunk is handed to every reader's ScanSectors. A chunk the volume cannot read is
// skipped. The scanning window runs it on the user-interface thread with hooks where it
// lets events through, shows the counts and asks whether to stop; tests, fuzz targets
// and benches run the same pass.
//
//   std::vector<IFileSystem*> readers{disc};
//   kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(volume, readers);
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/FileSystem/ScanStats.h"

class IFileSystem;
class IProgress;
class IVolumeIO;

namespace kernel {

// Chunks of an optical drive's medium, and of any other.
constexpr u32 kOpticalChunkSectors = 16;
constexpr u32 kOtherChunkSectors = 512;
// A sector larger than this is not a device this program reads.
constexpr u32 kMaxSectorBytes = 65536;

class ISectorPassHooks {
 public:
  virtual ~ISectorPassHooks() = default;
  // Before each chunk is read.
  virtual void BeforeChunk() {}
  // Asked before every chunk is read, after BeforeChunk; true ends the pass there.
  virtual bool IsStopRequested() { return false; }
  // After a chunk was read and handed to every reader; position is its first sector.
  virtual void ChunkScanned(const ScanStats& /*stats*/, u64 /*position*/, u32 /*count*/) {}
  // After each chunk, scanned or skipped.
  virtual void AfterChunk(u64 /*position*/) {}
};

struct SectorPassOutcome {
  bool stopped = false;
  u64 chunksScanned = 0;
  u64 chunksSkipped = 0;
  ScanStats stats{};
};

// kOpticalChunkSectors on an open optical drive (device type 4), else kOtherChunkSectors.
u32 ChunkSectorsFor(IVolumeIO* volume);

// Bytes of the buffer a chunk of chunkSectors is read into, on a volume whose geometry
// states sectors of bytesPerSector: a read delivers 2048-byte sectors whatever size the
// geometry states (a volume states 512 for any drive that does not say 2048), so the
// buffer holds a chunk of those at least. 0 when the stated size is 0 or above
// kMaxSectorBytes: no pass runs over such a device.
size_t ChunkBufferBytes(u32 bytesPerSector, u32 chunkSectors);

// That buffer; null when there is none or the memory cannot be had.
std::unique_ptr<u8[]> MakeChunkBuffer(u32 bytesPerSector, u32 chunkSectors);

// Every reader gets the volume, then every reader starts its scan (Begin_ScanFS).
void BeginSectorPass(IVolumeIO* volume, const std::vector<IFileSystem*>& readers);

// Reads sectors [0, totalSectors) in chunks of chunkSectors through buffer (a chunk
// buffer of MakeChunkBuffer) and hands each to the readers.
SectorPassOutcome RunSectorPass(IVolumeIO* volume, const std::vector<IFileSystem*>& readers, u64 totalSectors,
                                u32 chunkSectors, u8* buffer, ISectorPassHooks* hooks);

// Every reader finishes its scan (End_ScanFS) with sink as its progress target, which is
// reset afterwards.
void EndSectorPass(const std::vector<IFileSystem*>& readers, IProgress* sink);

// The whole pass over the volume's medium (its geometry): begin, run, end. chunkSectors
// 0 means ChunkSectorsFor(volume). Without a geometry or a buffer nothing is started.
SectorPassOutcome ScanWholeMedium(IVolumeIO* volume, const std::vector<IFileSystem*>& readers,
                                  ISectorPassHooks* hooks = nullptr, u32 chunkSectors = 0);

}  // namespace kernel
