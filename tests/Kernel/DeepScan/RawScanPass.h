// Drives a Deep Scan reader as the scanning dialog and the disc object do.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/Volume/VolumeIO.h"

namespace deepscantest {

constexpr u32 kChunkSectors = 16;

// Begin_ScanFS, every chunk of the medium read and scanned (all of them, or the first
// chunksToScan when the pass is stopped early), End_ScanFS.
inline ScanStats RunPass(KRawFileSystem& reader, IVolumeIO& volume, int chunksToScan = -1) {
  ScanStats stats;
  VolumeGeometry geometry{};
  volume.GetGeometry(&geometry);
  reader.SetVolume(&volume);
  reader.Begin_ScanFS();
  std::vector<u8> buffer(kChunkSectors * 2048);
  int chunks = 0;
  for (u64 first = 0; first < geometry.totalSectors; first += kChunkSectors) {
    if (chunksToScan >= 0 && chunks++ == chunksToScan) break;
    const u32 count = static_cast<u32>(std::min<u64>(kChunkSectors, geometry.totalSectors - first));
    if (volume.ReadSectors(first, buffer.data(), count) != 0) continue;
    reader.ScanSectors(&stats, first, buffer.data(), count);
  }
  reader.End_ScanFS();
  return stats;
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
