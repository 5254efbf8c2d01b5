// The Quick Scan listing of the FAT32 file system at the start of a track, read level
// by level from its root. Every directory walk is capped at 1000 clusters, every
// cluster is read at most once, and clusters beyond the medium are never read.
#pragma once

#include <memory>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatGeometry.h"
#include "Kernel/Fat/FatVolumeView.h"
#include "Kernel/Fat/KBitArray.h"

struct FileNode;
class KFatTable;
class KProgressClient;

namespace fat {

class FatEntryLister;

class FatTrackLister {
 public:
  FatTrackLister(const FatVolumeView& view, const FatGeometry& geometry, const KFatTable& table,
                 FatEntryLister* entries, KProgressClient* progress);

  // Lists the root directory and every directory below it. The progress counts the
  // clusters of the directories and of the files not deleted.
  [[nodiscard]] FatWalk List();

 private:
  struct PendingDirectory {
    bool deleted;
    u32 id;
    u64 sector;
    u32 sectors;
  };

  // The visited map and the read buffer; false without memory.
  bool Prepare();
  FatWalk ListLevel(const std::vector<PendingDirectory>& level, std::vector<PendingDirectory>* nextLevel);
  // Follows one directory's chain; false without memory.
  bool ListDirectory(const PendingDirectory& directory, std::vector<PendingDirectory>* nextLevel);
  void QueueChildren(const std::vector<FileNode*>& made, bool parentDeleted,
                     std::vector<PendingDirectory>* nextLevel);

  FatVolumeView m_View;
  const FatGeometry& m_Geometry;
  const KFatTable& m_Table;
  FatEntryLister* m_pEntries;
  KProgressClient* m_pProgress;
  u32 m_nClusterSectors;
  u64 m_nClustersOnMedium;
  KBitArray m_Visited;
  std::unique_ptr<u8[]> m_Buffer;
  std::vector<FileNode*> m_Made;
  u64 m_nProgress = 0;
};

}  // namespace fat
