/*
 * Walks a FAT32 directory tree breadth first: List starts with the root, ListDirectory follows a
 * directory's cluster chain and has its entries made into nodes, and QueueChildren puts the
 * subdirectories found into the next level. All chains share one visited map, so a chain or
 * directory that leads back to a marked cluster stops there. Prepare has to run before the first
 * read, since it makes both the map and the buffer. Progress is reported after each directory,
 * which is also where a cancel is noticed.
 */
#include "Kernel/Fat/FatTrackLister.h"

#include <algorithm>
#include <new>

#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/FatEntryLister.h"
#include "Kernel/Fat/KFatTable.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/Volume/SectorsOrZeros.h"
#include "Kernel/Volume/VolumeIO.h"

namespace fat {

namespace {

// Rounds up: 10000 bytes in clusters of 8192 give (10000 + 8191) / 8192 = 2.
u64 CeilDiv(u64 a, u64 b) { return b ? (a + b - 1) / b : 0; }

}  // namespace

// The geometry and the table are kept by reference and must outlive the lister; the view is
// copied. The cluster size is raised to at least 1 because ListDirectory divides by it.
FatTrackLister::FatTrackLister(const FatVolumeView& view, const FatGeometry& geometry, const KFatTable& table,
                               FatEntryLister* entries, KProgressClient* progress)
    : m_View(view),
      m_Geometry(geometry),
      m_Table(table),
      m_pEntries(entries),
      m_pProgress(progress),
      m_nClusterSectors(static_cast<u32>(std::max(geometry.sectorsPerCluster, 1))),
      m_nClustersOnMedium(geometry.ClustersOnMedium(view.volumeSectors)) {}

bool FatTrackLister::Prepare() {
  const u64 mapBits = std::min<u64>(m_Table.GetEntryCount(), m_nClustersOnMedium);
  // Create returns 0 for a count of 0 as well as for lack of memory, so the count is tested first.
  if (mapBits > 0 && !m_Visited.Create(mapBits)) return false;
  const u32 rootSectors = static_cast<u32>(std::max(m_Geometry.rootSectors, 1));
  // The root may be read in a different size than other directories, and the one buffer must hold
  // either.
  const u32 largestDirectory = std::max<u32>(m_nClusterSectors, rootSectors);
  m_Buffer.reset(new (std::nothrow) u8[u64{largestDirectory} * m_View.bytesPerSector]);
  return m_Buffer != nullptr;
}

FatWalk FatTrackLister::List() {
  if (!Prepare()) return FatWalk::kOutOfMemory;
  m_nProgress = 0;
  std::vector<PendingDirectory> level = {
      {false, kRootNodeId, m_Geometry.rootStart, static_cast<u32>(std::max(m_Geometry.rootSectors, 0))}};
  std::vector<PendingDirectory> nextLevel;
  while (!level.empty()) {
    nextLevel.clear();
    const FatWalk walk = ListLevel(level, &nextLevel);
    if (walk != FatWalk::kDone) return walk;
    level.swap(nextLevel);
  }
  return FatWalk::kDone;
}

FatWalk FatTrackLister::ListLevel(const std::vector<PendingDirectory>& level,
                                  std::vector<PendingDirectory>* nextLevel) {
  for (const PendingDirectory& directory : level) {
    if (!ListDirectory(directory, nextLevel)) return FatWalk::kOutOfMemory;
    m_pProgress->SetValue(m_nProgress);
    if (m_pProgress->IsCanceled()) return FatWalk::kCancelled;
  }
  return FatWalk::kDone;
}

bool FatTrackLister::ListDirectory(const PendingDirectory& directory, std::vector<PendingDirectory>* nextLevel) {
  u64 sector = directory.sector;
  for (int k = 0; k < kMaxDirectoryClusters; ++k) {
    // Without this test the unsigned subtraction below would wrap.
    if (sector < m_Geometry.dataStart) break;
    // Cluster numbers start at 2: with data at sector 100 and 4 sectors per cluster, sector 112 is
    // cluster 5.
    const u64 cluster = (sector - m_Geometry.dataStart) / m_nClusterSectors + 2;
    if (cluster >= m_nClustersOnMedium || m_Visited.GetBit(cluster)) break;
    m_Visited.SetBit(cluster, 1);
    if (!directory.deleted) ++m_nProgress;
    // A cluster that cannot be read is passed over as the drive's zeros would be: the
    // chain goes on past it.
    ReadSectorsOrZeros(m_View.volume, sector, m_Buffer.get(), directory.sectors, m_View.bytesPerSector);
    // Only the first cluster of a directory below the root is tested, as FAT puts the dot entries
    // there and nowhere else.
    if (directory.id != kRootNodeId && k == 0 && !OpensDirectoryOrIsLost(m_Buffer.get(), m_View.bytesPerSector))
      break;
    m_Made.clear();
    const u32 entries = directory.sectors * m_View.EntriesPerSector();
    if (!m_pEntries->ReadEntries(m_Buffer.get(), entries, directory.id, &m_Made, nullptr)) return false;
    QueueChildren(m_Made, directory.deleted, nextLevel);
    const u32 next = m_Table.GetEntry(static_cast<u32>(cluster));
    if (next <= 1 || next >= m_Table.GetEntryCount() || next >= kChainEndFrom) break;
    sector = m_Geometry.ClusterStart(next);
  }
  return true;
}

void FatTrackLister::QueueChildren(const std::vector<FileNode*>& made, bool parentDeleted,
                                   std::vector<PendingDirectory>* nextLevel) {
  const u64 clusterBytes = u64{m_View.bytesPerSector} * m_nClusterSectors;
  for (const FileNode* node : made) {
    // Deletion is inherited, so everything below a deleted directory stays out of the progress.
    const bool deleted = node->status == kNodeStatusDeleted || parentDeleted;
    const u32 firstCluster = node->id;
    if (node->IsDirectory()) {
      // A directory without a cluster of its own holds nothing to read.
      if (firstCluster >= 2 && !m_Visited.GetBit(firstCluster)) {
        nextLevel->push_back({deleted, firstCluster, m_Geometry.ClusterStart(firstCluster), m_nClusterSectors});
      }
    } else if (!deleted) {
      m_nProgress += CeilDiv(static_cast<u64>(node->size), clusterBytes);
    }
  }
}

}  // namespace fat
