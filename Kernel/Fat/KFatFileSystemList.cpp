// The listings: one Full Scan candidate, rebuilt from the directory sectors the
// sieve noted, or the FAT32 file system at the start of a track, read level by
// level from its root. Every directory walk is capped at 1000 clusters, every
// cluster is read at most once per listing, and clusters beyond the medium are never
// read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "Kernel/Base/Result.h"
#include "Kernel/Fat/FatBootSector.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatDateTime.h"
#include "Kernel/Fat/FatStateBounds.h"
#include "Kernel/Fat/KBitArray.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace fat;
using kernel::kResultFailed;
using kernel::kResultInvalidParameter;
using kernel::kResultOutOfMemory;
using kernel::kResultSuccess;

namespace {

constexpr char kCandidateRootName[] = "FAT32 file system";

FileNode* AllocNamedNode(KFileNodeTable* table, const std::string& name, int room) {
  FileNode* node = table->AllocNode(std::max(room, static_cast<int>(name.size())));
  if (!node) return nullptr;
  std::memcpy(node->name, name.c_str(), name.size() + 1);
  return node;
}

u64 CeilDiv(u64 a, u64 b) { return b ? (a + b - 1) / b : 0; }

}  // namespace

int KFatFileSystem::BuildFileList(int index) {
  if (m_nBytesPerSector == 0 || !m_pVolume) return kResultInvalidParameter;
  ResetFatState();
  m_Nodes.SetOwner(this);
  m_Nodes.Clear();
  m_nRootFolderCount = 0;
  if (!m_FsInfoArray.empty()) return ListCandidate(index);
  return ScanFat32Partition(index - 1);
}

int KFatFileSystem::CreateRootNodes() {
  std::string name;
  std::string description;
  m_pVolume->GetName(&name);
  m_pVolume->GetDescription(&description);
  std::string title = name.empty() ? description : "(" + name + ") " + description;
  if (title.empty()) title = "My Drive";
  if (title.size() > kRootNameBytes - 1) title.resize(kRootNameBytes - 1);
  FileNode* root = AllocNamedNode(&m_Nodes, title, kRootNameBytes - 1);
  if (!root) return 0;
  root->flags = kNodeFlagsSpecialFolder;
  root->attributes = kNodeAttrDirectory;
  root->status = kNodeStatusExisting;
  root->id = kRootNodeId;
  root->parentId = kRootNodeId;

  FileNode* lost = AllocNamedNode(&m_Nodes, LoadEngineString(kStrLostFiles), 0);
  if (!lost) return 0;
  lost->flags = kNodeFlagsSpecialFolder;
  lost->attributes = kNodeAttrDirectory;
  lost->status = kNodeStatusLostFolder;
  lost->id = kLostFilesNodeId;
  lost->parentId = kRootNodeId;
  return 1;
}

void KFatFileSystem::SetRootName(const std::string& name) {
  FileNode* root = m_Nodes.GetAt(0);
  if (!root) return;
  const size_t length = std::min<size_t>(name.size(), kRootNameBytes - 1);
  std::memcpy(root->name, name.data(), length);
  root->name[length] = '\0';
}

int KFatFileSystem::MakeRootFolder(u32 cluster) {
  char name[32];
  std::snprintf(name, sizeof(name), "$Root%.5d", ++m_nRootFolderCount);
  FileNode* node = AllocNamedNode(&m_Nodes, name, 0);
  if (!node) return kResultOutOfMemory;
  node->flags = kNodeFlagsSpecialFolder;
  node->attributes = kNodeAttrDirectory;
  node->status = kNodeStatusLostFolder;
  node->id = cluster;
  node->parentId = kLostFilesNodeId;
  node->SetReaderU32(kNodeFirstClusterOffset, cluster);
  return kResultSuccess;
}

int KFatFileSystem::ReadDirEntries(const u8* buffer, u32 count, u32 parentId,
                                   std::vector<FileNode*>* made, int* madeCount) {
  const DirEntryLimits limits = EntryLimits();
  for (u32 k = 0; k < count; ++k) {
    const FatDirEntry entry(buffer + u64{k} * kDirEntryBytes);
    const u8 first = entry.FirstByte();
    const u8 attributes = entry.Attributes();
    if (first == 0 || first == ' ' || first == '.') {
      m_LongName.Reset();
      continue;
    }
    if ((attributes & kAttrVolumeLabel) && attributes != kAttrLongNamePart) {
      m_LongName.Reset();
      continue;
    }
    if (!fat::IsValidDirEntry(entry, limits)) {
      m_LongName.Reset();
      continue;
    }
    if (attributes != kAttrLongNamePart && entry.FirstCluster() >= m_Fat.GetEntryCount()) {
      m_LongName.Reset();
      continue;
    }
    if (entry.IsLongNamePart()) {
      m_LongName.AddPart(entry);
      continue;
    }

    std::string name;
    if (m_LongName.partCount > 0) {
      name = m_LongName.GatheredName();
      if (!IsValidLongName(name.c_str())) name.clear();
    }
    if (name.empty()) name = ShortEntryName(entry);
    m_LongName.Reset();
    if (m_pFilter && !m_pFilter->Accept(name.c_str())) continue;
    if (name.size() > static_cast<size_t>(kMaxNameBytes)) name.resize(kMaxNameBytes);
    std::memcpy(m_szName, name.c_str(), name.size() + 1);

    FileNode* node = AllocNamedNode(&m_Nodes, m_szName, 0);
    if (!node) return kResultOutOfMemory;
    u64 time = 0;
    DosDateTimeToFileTime(entry.WriteDate(), entry.WriteTime(), &time);
    node->flags = kNodeFlagsFatEntry;
    node->size = entry.Size();
    node->timeOrStart = time;
    node->attributes = attributes;
    node->status = entry.IsDeleted() ? kNodeStatusDeleted : kNodeStatusExisting;
    node->id = entry.FirstCluster();
    node->parentId = parentId;
    node->SetReaderU32(kNodeFirstClusterOffset, entry.FirstCluster());
    if (made) made->push_back(node);
    if (madeCount) ++*madeCount;
  }
  return kResultSuccess;
}

// ---- A Full Scan candidate ----

int KFatFileSystem::ListCandidate(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_FsInfoArray.size()) return kResultInvalidParameter;
  const FatFsInfo candidate = m_FsInfoArray[static_cast<size_t>(index)];
  if (!FatCandidateFitsMedium(candidate, kMaxMediumSectors)) return kResultInvalidParameter;
  SetGeometryFromFsInfo(&candidate);
  LoadFat();

  const i64 spc = m_Geometry.sectorsPerCluster > 0 ? m_Geometry.sectorsPerCluster : 1;
  const i64 dataStart = static_cast<i64>(m_Geometry.dataStart);
  i64 rootStart = static_cast<i64>(m_Geometry.rootStart);
  i64 rootSectors = m_Geometry.rootSectors;
  if (rootStart < 0) {
    // Rebuilt: the root lies in the cluster before cluster 2 (FAT32), or in the 64
    // sectors before the data area.
    if (m_Fat.GetType() == kTypeFat32) {
      rootStart = dataStart - spc;
      rootSectors = spc;
    } else {
      rootStart = dataStart - kRebuiltRootSectors;
      rootSectors = kRebuiltRootSectors;
      if (rootStart < 0) {
        rootStart = 0;
        rootSectors = dataStart;
      }
    }
    m_Geometry.rootStart = static_cast<u64>(rootStart);
    m_Geometry.rootSectors = static_cast<i32>(rootSectors);
  }
  const i32 rootCluster = static_cast<i32>((rootStart - dataStart) / spc + 2);
  const auto inRoot = [&](u64 s) {
    return static_cast<i64>(s) >= rootStart && static_cast<i64>(s) < rootStart + rootSectors;
  };
  const auto onBoundary = [&](u64 s) {
    return static_cast<i64>(s) >= dataStart && (static_cast<i64>(s) - dataStart) % spc == 0;
  };
  const auto clusterOf = [&](u64 s) {
    return static_cast<i32>((static_cast<i64>(s) - dataStart) / spc) + 2;
  };

  if (m_DirSectors.empty()) return kResultFailed;
  int first = -1;
  int last = -1;
  u64 counted = 0;
  for (size_t r = 0; r < m_DirSectors.size(); ++r) {
    const DirSectorRecord& record = m_DirSectors[r];
    if (record.sector >= m_Geometry.endSector) break;
    const bool root = inRoot(record.sector);
    const bool counts =
        root || (onBoundary(record.sector) &&
                 (!record.isDot || record.cluster == static_cast<u32>(clusterOf(record.sector))));
    if (!counts) continue;
    if (first < 0) first = static_cast<int>(r);
    if (!root) last = static_cast<int>(r);
    ++counted;
  }
  if (last < 0) last = first;

  if (!CreateRootNodes()) return kResultOutOfMemory;
  if (counted == 0) return kResultSuccess;
  SetRootName(kCandidateRootName);
  SetPhase(kPhaseListFiles);
  SetMaxValue(counted);
  Start();

  // One read at a time: a sector of the root area, or a cluster.
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[static_cast<u64>(spc) * m_nBytesPerSector]);
  if (!buffer) return kResultOutOfMemory;
  KBitArray visited;
  const u64 mapBits = std::min<u64>(m_Fat.GetEntryCount(), ClustersOnMedium());
  if (mapBits > 0 && !visited.Create(mapBits)) return kResultOutOfMemory;
  const u32 entriesPerSector = m_nBytesPerSector / kDirEntryBytes;
  const u32 entriesPerCluster = static_cast<u32>(spc) * entriesPerSector;

  u64 progress = 0;
  for (int r = first; r <= last; ++r) {
    const DirSectorRecord record = m_DirSectors[static_cast<size_t>(r)];
    const u64 s = record.sector;
    const i32 c = clusterOf(s);
    bool taken = false;
    bool rootArea = false;
    if (onBoundary(s)) {
      if (record.isDot) {
        taken = record.cluster == static_cast<u32>(c);
      } else if (inRoot(s)) {
        taken = true;
        if (!visited.GetBit(static_cast<u32>(c))) {
          if (MakeRootFolder(static_cast<u32>(c)) != kResultSuccess) return kResultOutOfMemory;
        }
      }
    } else if (inRoot(s)) {
      taken = true;
      rootArea = true;
    }
    if (!taken) continue;
    ++progress;
    const u32 parentId = rootArea || c == rootCluster ? 0 : static_cast<u32>(c);
    if (rootArea) {
      if (m_pVolume->ReadSectors(s, buffer.get(), 1) == kResultSuccess) {
        if (ReadDirEntries(buffer.get(), entriesPerSector, parentId, nullptr, nullptr) != kResultSuccess) {
          return kResultOutOfMemory;
        }
      }
    } else {
      const int result = WalkCandidateDirectory(&visited, buffer.get(), static_cast<u32>(c), s,
                                                record.isDot != 0, parentId);
      if (result != kResultSuccess) return result;
    }
    SetValue(progress);
    if (IsCanceled()) return kResultSuccess;
  }

  // Directory sectors on a cluster boundary that no "." chain reached become folders
  // of their own under "Lost Files".
  for (int r = first; r <= last; ++r) {
    const DirSectorRecord record = m_DirSectors[static_cast<size_t>(r)];
    const u64 s = record.sector;
    if (!onBoundary(s) || record.isDot) continue;
    ++progress;
    const i32 c = clusterOf(s);
    if (!visited.GetBit(static_cast<u32>(c))) {
      if (MakeRootFolder(static_cast<u32>(c)) != kResultSuccess) return kResultOutOfMemory;
      visited.SetBit(static_cast<u32>(c), 1);
      if (m_pVolume->ReadSectors(s, buffer.get(), static_cast<u32>(spc)) != kResultSuccess) {
        return kResultSuccess;
      }
      const u32 parentId = c == rootCluster ? 0 : static_cast<u32>(c);
      if (ReadDirEntries(buffer.get(), entriesPerCluster, parentId, nullptr, nullptr) != kResultSuccess) {
        return kResultOutOfMemory;
      }
    }
    SetValue(progress);
    if (IsCanceled()) return kResultSuccess;
  }
  return kResultSuccess;
}

int KFatFileSystem::WalkCandidateDirectory(KBitArray* visited, u8* buffer, u32 cluster, u64 sector,
                                           bool isDot, u32 parentId) {
  const u32 spc = static_cast<u32>(m_Geometry.sectorsPerCluster);
  const u32 entriesPerCluster = spc * (m_nBytesPerSector / kDirEntryBytes);
  const u64 onMedium = ClustersOnMedium();
  int made = 0;
  for (int k = 0; k < kMaxDirectoryClusters; ++k) {
    if (cluster >= onMedium) break;
    if (!visited->GetBit(cluster)) {
      visited->SetBit(cluster, 1);
      if (m_pVolume->ReadSectors(sector, buffer, spc) != kResultSuccess) break;
      if (isDot && k == 0 && !HasDotEntries(buffer)) break;
      if (ReadDirEntries(buffer, entriesPerCluster, parentId, nullptr, &made) != kResultSuccess) {
        return kResultOutOfMemory;
      }
    }
    if (made == 0) break;
    const u32 next = GetFatEntry(cluster);
    if (IsChainEnd(next)) break;
    cluster = next;
    sector = ClusterStart(cluster);
  }
  return kResultSuccess;
}

// ---- The FAT32 file system of a track ----

namespace {

struct PendingDirectory {
  bool deleted;
  u32 id;
  u64 sector;
  u32 sectors;
};

}  // namespace

int KFatFileSystem::ScanFat32Partition(int track) {
  if (m_nBytesPerSector < kBootSectorBytes) return kResultInvalidParameter;
  i64 start = 0;
  i64 length = 0;
  int isAudio = 0;
  if (!m_pVolume->GetTrackInfo(track, &start, &length, &isAudio) || start < 0) start = 0;
  std::unique_ptr<u8[]> boot(new (std::nothrow) u8[m_nBytesPerSector]);
  if (!boot) return kResultOutOfMemory;
  if (m_pVolume->ReadSectors(static_cast<u64>(start), boot.get(), 1) != kResultSuccess) {
    return kResultInvalidParameter;
  }
  m_Nodes.Clear();
  m_Fat.SetType(DetectFatType(std::span<const u8>(boot.get(), kBootSectorBytes)));
  const int geometry = SetGeometryFromBootSector(boot.get(), static_cast<u64>(start));
  if (geometry != kResultSuccess) return geometry;
  LoadFat();
  if (!m_Fat.IsLoaded()) return kResultInvalidParameter;

  SetPhase(kPhaseListFiles);
  SetMaxValue(CountUsedClusters());
  Start();
  if (!CreateRootNodes()) return kResultOutOfMemory;
  std::vector<u64> rootSectors;
  for (i32 i = 0; i < m_Geometry.rootSectors; ++i) rootSectors.push_back(m_Geometry.rootStart + static_cast<u64>(i));
  std::string label;
  ReadFatVolumeLabel(m_pVolume, rootSectors, &label);
  // The label is disc data; as part of a folder name it may hold no separator.
  SetRootName(MakeSafeFileName((label + "(FAT32)").c_str()));

  const u32 spc = static_cast<u32>(std::max(m_Geometry.sectorsPerCluster, 1));
  const u64 clusterBytes = u64{m_nBytesPerSector} * spc;
  const u64 onMedium = ClustersOnMedium();
  KBitArray visited;
  const u64 mapBits = std::min<u64>(m_Fat.GetEntryCount(), onMedium);
  if (mapBits > 0 && !visited.Create(mapBits)) return kResultOutOfMemory;
  const u32 largestDirectory = std::max<u32>(spc, static_cast<u32>(std::max(m_Geometry.rootSectors, 1)));
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[u64{largestDirectory} * m_nBytesPerSector]);
  if (!buffer) return kResultOutOfMemory;

  u64 progress = 0;
  std::vector<PendingDirectory> level = {
      {false, kRootNodeId, m_Geometry.rootStart, static_cast<u32>(std::max(m_Geometry.rootSectors, 0))}};
  std::vector<PendingDirectory> nextLevel;
  std::vector<FileNode*> made;
  while (!level.empty()) {
    nextLevel.clear();
    for (const PendingDirectory& directory : level) {
      u64 sector = directory.sector;
      for (int k = 0; k < kMaxDirectoryClusters; ++k) {
        if (sector < m_Geometry.dataStart) break;
        const u64 cluster = (sector - m_Geometry.dataStart) / spc + 2;
        if (cluster >= onMedium || visited.GetBit(cluster)) break;
        visited.SetBit(cluster, 1);
        if (!directory.deleted) ++progress;
        if (m_pVolume->ReadSectors(sector, buffer.get(), directory.sectors) != kResultSuccess) break;
        if (directory.id != kRootNodeId && k == 0 && !HasDotEntries(buffer.get())) break;
        made.clear();
        const u32 entries = directory.sectors * (m_nBytesPerSector / kDirEntryBytes);
        if (ReadDirEntries(buffer.get(), entries, directory.id, &made, nullptr) != kResultSuccess) {
          return kResultOutOfMemory;
        }
        for (const FileNode* node : made) {
          const bool deleted = node->status == kNodeStatusDeleted || directory.deleted;
          const u32 firstCluster = node->id;
          if (node->IsDirectory()) {
            // A directory without a cluster of its own holds nothing to read.
            if (firstCluster >= 2 && !visited.GetBit(firstCluster)) {
              nextLevel.push_back({deleted, firstCluster, ClusterStart(firstCluster), spc});
            }
          } else if (!deleted) {
            progress += CeilDiv(static_cast<u64>(node->size), clusterBytes);
          }
        }
        const u32 next = GetFatEntry(static_cast<u32>(cluster));
        if (next <= 1 || next >= m_Fat.GetEntryCount() || next >= kChainEndFrom) break;
        sector = ClusterStart(next);
      }
      SetValue(progress);
      if (IsCanceled()) return kResultSuccess;
    }
    level.swap(nextLevel);
  }
  Finish();
  return kResultSuccess;
}
