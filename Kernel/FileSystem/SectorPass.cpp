/*
 * Drives a set of readers over a medium in one forward pass. The buffer is sized from the volume's
 * geometry before a reader is touched; then the readers are started, fed chunk by chunk and ended.
 * They share one buffer in turn, so a chunk's bytes last only until the next read. The counters
 * they raise gather in the outcome, which is returned by value.
 */
#include "Kernel/FileSystem/SectorPass.h"

#include <algorithm>
#include <memory>
#include <new>

#include "Kernel/Base/Trace.h"
#include "Kernel/Device/DeviceTypes.h"
#include "Kernel/Device/VolumeGeometry.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Volume/VolumeIO.h"

namespace kernel {

u32 ChunkSectorsFor(IVolumeIO* volume) {
  int deviceType = 0;
  // Setting 0 again discards anything a failed query left in deviceType.
  if (!volume || volume->GetDeviceType(&deviceType) != 0) deviceType = 0;
  return deviceType == kDeviceTypeOptical ? kOpticalChunkSectors : kOtherChunkSectors;
}

size_t ChunkBufferBytes(u32 bytesPerSector, u32 chunkSectors) {
  if (bytesPerSector == 0 || bytesPerSector > kMaxSectorBytes) return 0;
  // With 512 stated and 16 sectors this gives 16 * 2048 = 32768 bytes, not 8192.
  return size_t{chunkSectors} * std::max<u32>(bytesPerSector, kRawVolumeSectorBytes);
}

std::unique_ptr<u8[]> MakeChunkBuffer(u32 bytesPerSector, u32 chunkSectors) {
  const size_t bytes = ChunkBufferBytes(bytesPerSector, chunkSectors);
  if (bytes == 0) return nullptr;
  return std::unique_ptr<u8[]>(new (std::nothrow) u8[bytes]);
}

void BeginSectorPass(IVolumeIO* volume, const std::vector<IFileSystem*>& readers) {
  for (IFileSystem* reader : readers) reader->SetVolume(volume);
  for (IFileSystem* reader : readers) reader->Begin_ScanFS();
}

SectorPassOutcome RunSectorPass(IVolumeIO* volume, const std::vector<IFileSystem*>& readers, u64 totalSectors,
                                u32 chunkSectors, u8* buffer, ISectorPassHooks* hooks) {
  ISectorPassHooks none;
  ISectorPassHooks& hook = hooks ? *hooks : none;
  SectorPassOutcome outcome;
  for (u64 position = 0; position < totalSectors;) {
    hook.BeforeChunk();
    if (hook.IsStopRequested()) {
      outcome.stopped = true;
      break;
    }
    // The last chunk may be short: 1000 sectors in chunks of 512 give 512, then 488. chunkSectors
    // must not be 0, or position would never advance.
    const u32 count = static_cast<u32>(std::min<u64>(chunkSectors, totalSectors - position));
    // A read of structure: a sector given up earlier in the job (between two unreadable
    // ones a recogniser met reading ahead, say) may hold a directory, so the drive is
    // asked for it again, at no more failed reads than with nothing remembered.
    if (volume->ReadSectors(position, buffer, count) != 0) {
      TracePrint("CScanningDevice::pVolumeIO->ReadSectors failed!\n");
      ++outcome.chunksSkipped;
    } else {
      for (IFileSystem* reader : readers) reader->ScanSectors(&outcome.stats, position, buffer, count);
      ++outcome.chunksScanned;
      hook.ChunkScanned(outcome.stats, position, count);
    }
    hook.AfterChunk(position);
    // Moves on after a failed read too, so an unreadable chunk is tried once in this loop.
    position += count;
  }
  return outcome;
}

void EndSectorPass(const std::vector<IFileSystem*>& readers, IProgress* sink) {
  for (IFileSystem* reader : readers) {
    reader->SetProgress(sink);
    TracePrint("CScanningDevice::End_ScanFS\n");
    reader->End_ScanFS();
    // The reader must not keep a pointer to a sink that may not outlive this call.
    reader->SetProgress(nullptr);
  }
}

SectorPassOutcome ScanWholeMedium(IVolumeIO* volume, const std::vector<IFileSystem*>& readers,
                                  ISectorPassHooks* hooks, u32 chunkSectors) {
  VolumeGeometry geometry{};
  if (!volume || volume->GetGeometry(&geometry) != 0) return {};
  if (chunkSectors == 0) chunkSectors = ChunkSectorsFor(volume);
  std::unique_ptr<u8[]> buffer = MakeChunkBuffer(geometry.bytesPerSector, chunkSectors);
  if (!buffer) return {};
  BeginSectorPass(volume, readers);
  SectorPassOutcome outcome =
      RunSectorPass(volume, readers, geometry.totalSectors, chunkSectors, buffer.get(), hooks);
  // Also reached after a stop, so every reader that was begun is ended and the counts so far are
  // returned.
  EndSectorPass(readers, nullptr);
  return outcome;
}

}  // namespace kernel
