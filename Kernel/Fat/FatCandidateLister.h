// The Full Scan listing of one candidate, rebuilt from the directory sectors the
// sieve noted: "." chains and the root area first; then the folders their entries
// name that no "." sector opens (the first sector unreadable), from their first
// clusters; then every directory sector on a cluster boundary that no chain reached,
// as a "$Root" folder of its own under "Lost Files". Every directory walk is capped
// at 1000 clusters, every cluster is read at most once, and clusters beyond the
// medium are never read.
#pragma once

#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/DirSectorRecord.h"
#include "Kernel/Fat/FatGeometry.h"
#include "Kernel/Fat/FatVolumeView.h"

class KBitArray;
struct FileNode;
class KFatTable;
class KFileNodeTable;
class KProgressClient;

namespace fat {

class FatEntryLister;

// Where a candidate's root area and clusters lie, as signed sectors so that a
// sector before the data area gives a negative distance instead of wrapping.
struct FatCandidateLayout {
  i64 dataStart = 0;
  i64 clusterSectors = 1;
  i64 rootStart = 0;
  i64 rootSectors = 0;

  bool InRoot(u64 sector) const;
  bool OnClusterBoundary(u64 sector) const;
  i32 ClusterOf(u64 sector) const;
  i32 RootCluster() const;
};

// The records the listing visits, [first, last], and how many of them count for the
// progress: root-area sectors, and sectors on a cluster boundary whose "." (if any)
// names their own cluster, before endSector. 0 when none counts.
u64 CountListedRecords(const std::vector<DirSectorRecord>& records, const FatCandidateLayout& layout,
                       u64 endSector, int* first, int* last);

class FatCandidateLister {
 public:
  // rootFolderCount numbers the "$Root" folders and is advanced for each one made.
  FatCandidateLister(const FatVolumeView& view, const FatGeometry& geometry, const KFatTable& table,
                     const FatCandidateLayout& layout, FatEntryLister* entries, KFileNodeTable* nodes,
                     KProgressClient* progress, int* rootFolderCount);

  // Lists records [first, last] through buffer (room for the larger of the root
  // area and a cluster); visited has a bit per cluster that may be read.
  [[nodiscard]] FatWalk List(const std::vector<DirSectorRecord>& records, int first, int last, u8* buffer,
                             KBitArray* visited);

 private:
  // What a directory's first sector must hold for its walk to go on.
  enum class Opening {
    kAnything,          // a cluster of the root directory
    kDotPair,           // a "." sector the sieve noted
    kDotPairOrZeros,    // a folder an entry names: the "." pair, or a lost sector
  };

  FatWalk ListReachedDirectories(const std::vector<DirSectorRecord>& records, int first, int last);
  // Walks the folders the listed entries name whose first clusters no walk reached,
  // and the folders those name in turn.
  FatWalk ListNamedFolders();
  FatWalk AdoptUnreachedDirectories(const std::vector<DirSectorRecord>& records, int first, int last);
  // Whether the record starts a listing, and whether it is a sector of the root area
  // read alone. false without memory for a "$Root" folder it needs.
  bool TakeRecord(const DirSectorRecord& record, bool* taken, bool* rootArea);
  FatWalk ListRecord(const DirSectorRecord& record, bool rootArea);
  // Follows a directory's chain from cluster at sector, its first sector checked as
  // opening asks; a cluster that cannot be read is passed over.
  FatWalk WalkDirectory(u32 cluster, u64 sector, Opening opening, u32 parentId);
  // Reads the entries of a buffer of sectors into nodes and keeps the first
  // clusters of the folders among them.
  bool ReadEntries(u32 sectors, u32 parentId, int* made);
  [[nodiscard]] bool MakeRootFolder(u32 cluster);
  FatWalk Step();

  FatVolumeView m_View;
  const FatGeometry& m_Geometry;
  const KFatTable& m_Table;
  FatCandidateLayout m_Layout;
  FatEntryLister* m_pEntries;
  KFileNodeTable* m_pNodes;
  KProgressClient* m_pProgress;
  int* m_pRootFolderCount;
  u8* m_pBuffer = nullptr;
  KBitArray* m_pVisited = nullptr;
  u64 m_nProgress = 0;
  std::vector<FileNode*> m_Made;
  // First clusters of the folders the listed entries name, in the order met.
  std::vector<u32> m_NamedFolders;
};

}  // namespace fat
