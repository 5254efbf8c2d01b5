// Drives a Deep Scan reader as the scanning dialog and the disc object do.
#pragma once

#include <string>
#include <vector>

#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Volume/VolumeIO.h"

namespace deepscantest {

constexpr u32 kChunkSectors = 16;

// The engine's sector pass in chunks of 16 sectors: every chunk of the medium, or the
// first chunksToScan when the pass is stopped early.
inline ScanStats RunPass(KRawFileSystem& reader, IVolumeIO& volume, int chunksToScan = -1) {
  class StopAfter final : public kernel::ISectorPassHooks {
   public:
    explicit StopAfter(int chunks) : m_nLeft(chunks) {}
    bool IsStopRequested() override { return m_nLeft >= 0 && m_nLeft-- == 0; }

   private:
    int m_nLeft;
  } stop(chunksToScan);
  return kernel::ScanWholeMedium(&volume, {&reader}, &stop, kChunkSectors).stats;
}

// Scans only the chunk holding sector, with zeros for data: enough for recognisers that
// report by position, and cheap on a large medium.
inline void ScanChunkHolding(KRawFileSystem& reader, u64 sector, ScanStats* stats = nullptr) {
  static const std::vector<u8> zeros(kChunkSectors * 2048);
  reader.ScanSectors(stats, sector / kChunkSectors * kChunkSectors, zeros.data(), kChunkSectors);
}

// The nodes of the reader's table after the root, "Lost Files" and the type folders:
// its found files, in the order they were made.
inline std::vector<FileNode*> HitNodes(KRawFileSystem& reader) {
  std::vector<FileNode*> hits;
  KFileNodeTable& table = reader.GetNodeTable();
  for (int i = 0; i < table.GetCount(); ++i) {
    FileNode* node = table.GetAt(i);
    if (node->id >= KRawFileSystem::kFirstHitNodeId) hits.push_back(node);
  }
  return hits;
}

}  // namespace deepscantest
