/*
 * Rebuilds a candidate's folders and files from directory sectors noted earlier.
 * CountListedRecords picks the range of records, and List takes it through three passes that share
 * one buffer, one bitmap of visited clusters and the queue of named folders. Their order matters:
 * the first pass fills the queue the second works off, and the third adopts only clusters whose
 * bit is still clear. Any result but kDone, be it a cancel or lack of memory, ends the listing at
 * once and goes back to the caller.
 */
#include "Kernel/Fat/FatCandidateLister.h"

#include <cstdio>
#include <new>

#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/FatEntryLister.h"
#include "Kernel/Fat/KBitArray.h"
#include "Kernel/Fat/KFatTable.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/ReaderNodes.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/Volume/SectorsOrZeros.h"
#include "Kernel/Volume/VolumeIO.h"
#include "platform/Win32Error.h"

namespace fat {

bool FatCandidateLayout::InRoot(u64 sector) const {
  return static_cast<i64>(sector) >= rootStart && static_cast<i64>(sector) < rootStart + rootSectors;
}

bool FatCandidateLayout::OnClusterBoundary(u64 sector) const {
  // The first comparison is needed because the remainder alone would also accept whole clusters
  // before the data area: -8 % 8 is 0 too.
  return static_cast<i64>(sector) >= dataStart && (static_cast<i64>(sector) - dataStart) % clusterSectors == 0;
}

i32 FatCandidateLayout::ClusterOf(u64 sector) const {
  // With dataStart 1000 and 8 sectors per cluster, sector 1016 is cluster 16 / 8 + 2 = 4. The
  // division rounds toward zero, so sector 999 would give 2 as well; the number means something
  // only for sectors OnClusterBoundary accepts.
  return static_cast<i32>((static_cast<i64>(sector) - dataStart) / clusterSectors) + 2;
}

i32 FatCandidateLayout::RootCluster() const {
  return static_cast<i32>((rootStart - dataStart) / clusterSectors + 2);
}

u64 CountListedRecords(const std::vector<DirSectorRecord>& records, const FatCandidateLayout& layout,
                       u64 endSector, int* first, int* last) {
  *first = -1;
  *last = -1;
  u64 counted = 0;
  for (size_t r = 0; r < records.size(); ++r) {
    const DirSectorRecord& record = records[r];
    // Stopping here relies on the records being in ascending sector order.
    if (record.sector >= endSector) break;
    const bool root = layout.InRoot(record.sector);
    // A "." that names another cluster does not fit this layout's data start and cluster size, so
    // its sector is no directory of this candidate.
    const bool ownCluster = !record.isDot || record.cluster == static_cast<u32>(layout.ClusterOf(record.sector));
    if (!root && !(layout.OnClusterBoundary(record.sector) && ownCluster)) continue;
    if (*first < 0) *first = static_cast<int>(r);
    if (!root) *last = static_cast<int>(r);
    ++counted;
  }
  // Root sectors set first but not last, so a range with root sectors alone closes on the first of
  // them. With nothing counted both stay -1, and such a range must not go to List, whose loops
  // would use it as an index.
  if (*last < 0) *last = *first;
  return counted;
}

FatCandidateLister::FatCandidateLister(const FatVolumeView& view, const FatGeometry& geometry,
                                       const KFatTable& table, const FatCandidateLayout& layout,
                                       FatEntryLister* entries, KFileNodeTable* nodes, KProgressClient* progress,
                                       int* rootFolderCount)
    : m_View(view),
      m_Geometry(geometry),
      m_Table(table),
      m_Layout(layout),
      m_pEntries(entries),
      m_pNodes(nodes),
      m_pProgress(progress),
      m_pRootFolderCount(rootFolderCount) {}

FatWalk FatCandidateLister::List(const std::vector<DirSectorRecord>& records, int first, int last, u8* buffer,
                                 KBitArray* visited) {
  m_pBuffer = buffer;
  m_pVisited = visited;
  m_nProgress = 0;
  // The queue starts empty for each listing, but visited is taken as the caller prepared it: a bit
  // already set keeps its cluster from being read.
  m_NamedFolders.clear();
  const FatWalk reached = ListReachedDirectories(records, first, last);
  if (reached != FatWalk::kDone) return reached;
  const FatWalk named = ListNamedFolders();
  if (named != FatWalk::kDone) return named;
  return AdoptUnreachedDirectories(records, first, last);
}

FatWalk FatCandidateLister::Step() {
  m_pProgress->SetValue(m_nProgress);
  return m_pProgress->IsCanceled() ? FatWalk::kCancelled : FatWalk::kDone;
}

bool FatCandidateLister::TakeRecord(const DirSectorRecord& record, bool* taken, bool* rootArea) {
  const u64 sector = record.sector;
  const u32 cluster = static_cast<u32>(m_Layout.ClusterOf(sector));
  *taken = false;
  *rootArea = false;
  if (m_Layout.OnClusterBoundary(sector)) {
    if (record.isDot) {
      *taken = record.cluster == cluster;
    } else if (m_Layout.InRoot(sector)) {
      *taken = true;
      // The bit is still clear only when no walk has come through this cluster, so the later
      // clusters of a root chain already followed get no folder of their own. The test has to
      // precede ListRecord, whose walk sets the bit.
      if (!m_pVisited->GetBit(cluster) && !MakeRootFolder(cluster)) return false;
    }
  } else if (m_Layout.InRoot(sector)) {
    *taken = true;
    *rootArea = true;
  }
  return true;
}

FatWalk FatCandidateLister::ListRecord(const DirSectorRecord& record, bool rootArea) {
  const i32 cluster = m_Layout.ClusterOf(record.sector);
  // Entries of the root directory hang under parent 0, those of any other folder under the number
  // of its first cluster.
  const u32 parentId = rootArea || cluster == m_Layout.RootCluster() ? 0 : static_cast<u32>(cluster);
  if (!rootArea) {
    return WalkDirectory(static_cast<u32>(cluster), record.sector,
                         record.isDot ? Opening::kDotPair : Opening::kAnything, parentId);
  }
  // A sector of the root area that cannot be read holds nothing to list.
  if (m_View.volume->ReadSectors(record.sector, m_pBuffer, 1) != platform::kErrorSuccess) return FatWalk::kDone;
  return ReadEntries(1, parentId, nullptr) ? FatWalk::kDone : FatWalk::kOutOfMemory;
}

bool FatCandidateLister::ReadEntries(u32 sectors, u32 parentId, int* made) {
  m_Made.clear();
  if (!m_pEntries->ReadEntries(m_pBuffer, sectors * m_View.EntriesPerSector(), parentId, &m_Made, made)) return false;
  try {
    for (const FileNode* node : m_Made) {
      // A folder node's id serves as its first cluster in ListNamedFolders; ids below 2 name no
      // data cluster and are left out.
      if (node->IsDirectory() && node->id >= 2) m_NamedFolders.push_back(node->id);
    }
  } catch (const std::bad_alloc&) {
    // A failed push is turned into the same false as a failed read of entries, which callers pass
    // on as kOutOfMemory.
    return false;
  }
  return true;
}

// A folder whose first sector cannot be read is no "." sector of the sieve's; its
// entry in the folder that holds it still names its first cluster, and the chain
// from there holds the rest of it.
FatWalk FatCandidateLister::ListNamedFolders() {
  // WalkDirectory appends to this queue through ReadEntries while the loop runs, so it goes by
  // index and asks for the size each time. An iterator would be invalidated by growth, and folders
  // nested in the ones found here would be missed.
  for (size_t next = 0; next < m_NamedFolders.size(); ++next) {
    const u32 cluster = m_NamedFolders[next];
    if (m_pVisited->GetBit(cluster)) continue;
    const u32 parentId = static_cast<i32>(cluster) == m_Layout.RootCluster() ? 0 : cluster;
    const FatWalk walked = WalkDirectory(cluster, m_Geometry.ClusterStart(cluster), Opening::kDotPairOrZeros, parentId);
    if (walked != FatWalk::kDone) return walked;
    // Named folders are not among the counted records, so the progress value stays as it was and
    // the call serves to notice a cancel.
    const FatWalk step = Step();
    if (step != FatWalk::kDone) return step;
  }
  return FatWalk::kDone;
}

FatWalk FatCandidateLister::ListReachedDirectories(const std::vector<DirSectorRecord>& records, int first,
                                                   int last) {
  for (int r = first; r <= last; ++r) {
    const DirSectorRecord record = records[static_cast<size_t>(r)];
    bool taken = false;
    bool rootArea = false;
    if (!TakeRecord(record, &taken, &rootArea)) return FatWalk::kOutOfMemory;
    if (!taken) continue;
    ++m_nProgress;
    const FatWalk listed = ListRecord(record, rootArea);
    if (listed != FatWalk::kDone) return listed;
    const FatWalk step = Step();
    if (step != FatWalk::kDone) return step;
  }
  return FatWalk::kDone;
}

// Directory sectors on a cluster boundary that no "." chain reached become folders
// of their own under "Lost Files". One that cannot be read is passed over, and the
// listing goes on with the next.
FatWalk FatCandidateLister::AdoptUnreachedDirectories(const std::vector<DirSectorRecord>& records, int first,
                                                      int last) {
  const u32 clusterSectors = static_cast<u32>(m_Layout.clusterSectors);
  const u32 entriesPerCluster = clusterSectors * m_View.EntriesPerSector();
  for (int r = first; r <= last; ++r) {
    const DirSectorRecord record = records[static_cast<size_t>(r)];
    if (!m_Layout.OnClusterBoundary(record.sector) || record.isDot) continue;
    ++m_nProgress;
    const i32 cluster = m_Layout.ClusterOf(record.sector);
    if (!m_pVisited->GetBit(static_cast<u32>(cluster))) {
      // Set before the read, so a cluster that fails to read is not tried again for a later
      // record.
      m_pVisited->SetBit(static_cast<u32>(cluster), 1);
      if (m_View.volume->ReadSectors(record.sector, m_pBuffer, clusterSectors) == platform::kErrorSuccess) {
        // The folder is made only after a successful read, so an unreadable cluster leaves no
        // empty "$Root" folder behind.
        if (!MakeRootFolder(static_cast<u32>(cluster))) return FatWalk::kOutOfMemory;
        const u32 parentId = cluster == m_Layout.RootCluster() ? 0 : static_cast<u32>(cluster);
        // Just this one cluster is listed, without following its chain, and the entries bypass the
        // queue of named folders, whose pass is already over.
        if (!m_pEntries->ReadEntries(m_pBuffer, entriesPerCluster, parentId, nullptr, nullptr)) {
          return FatWalk::kOutOfMemory;
        }
      }
    }
    const FatWalk step = Step();
    if (step != FatWalk::kDone) return step;
  }
  return FatWalk::kDone;
}

FatWalk FatCandidateLister::WalkDirectory(u32 cluster, u64 sector, Opening opening, u32 parentId) {
  const u32 clusterSectors = m_Geometry.ClusterSectors();
  const u64 onMedium = m_Geometry.ClustersOnMedium(m_View.volumeSectors);
  int made = 0;
  bool firstSectorLost = false;
  for (int k = 0; k < kMaxDirectoryClusters; ++k) {
    // Checked before the bitmap and the volume are touched, since a damaged table or entry can
    // name any cluster number.
    if (cluster >= onMedium) break;
    // A visited cluster is not read again, yet its table entry is still followed, so a looping
    // chain runs until the cap at the latest. A walk that begins on a visited cluster ends at
    // once, because made is still 0.
    if (!m_pVisited->GetBit(cluster)) {
      m_pVisited->SetBit(cluster, 1);
      // A cluster that cannot be read is passed over as the drive's zeros would be.
      ReadSectorsOrZeros(m_View.volume, sector, m_pBuffer, clusterSectors, m_View.bytesPerSector);
      // The bit stays set when the opening check fails, so later passes leave this cluster alone
      // too.
      if (k == 0 && opening == Opening::kDotPair && !HasDotEntries(m_pBuffer)) break;
      if (k == 0 && opening == Opening::kDotPairOrZeros) {
        if (!OpensDirectoryOrIsLost(m_pBuffer, m_View.bytesPerSector)) break;
        // The cluster passed the check without a "." pair, so it counts as lost, and the flag
        // keeps the walk going through clusters that yield nothing.
        firstSectorLost = !HasDotEntries(m_pBuffer);
      }
      if (!ReadEntries(clusterSectors, parentId, &made)) return FatWalk::kOutOfMemory;
    }
    // A walk that lists nothing ends, unless its first sector was lost: the entries
    // may lie further on.
    if (made == 0 && !firstSectorLost) break;
    const u32 next = m_Table.GetEntry(cluster);
    if (IsChainEnd(m_Table, next)) break;
    cluster = next;
    sector = m_Geometry.ClusterStart(cluster);
  }
  return FatWalk::kDone;
}

bool FatCandidateLister::MakeRootFolder(u32 cluster) {
  char name[32];
  // The counter is advanced before it is printed and padded to five digits: a count of 0 gives
  // "$Root00001". The number is used up even if the node cannot be allocated.
  std::snprintf(name, sizeof(name), "$Root%.5d", ++*m_pRootFolderCount);
  FileNode* node = AllocReaderNode(m_pNodes, name, cluster, kLostFilesNodeId, kNodeFlagsSpecialFolder,
                                   kNodeStatusLostFolder, kNodeAttrDirectory);
  if (!node) return false;
  node->SetReaderU32(kNodeFirstClusterOffset, cluster);
  return true;
}

}  // namespace fat
