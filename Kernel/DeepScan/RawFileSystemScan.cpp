// The Full Scan of the Deep Scan reader: Begin_ScanFS, ScanSectors, End_ScanFS.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/Win32Error.h"
#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/DeepScan/RawHitSizing.h"
#include "Kernel/DeepScan/RawNodeNames.h"
#include "Kernel/FileSystem/ReaderNodes.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/Volume/ContentRead.h"
#include "Kernel/Volume/VolumeIO.h"

namespace {

// Sectors the volume's reads hand out, when its geometry says nothing usable.
constexpr i32 kDefaultBytesPerSector = 2048;

}  // namespace

void KRawFileSystem::ResetDescription(u64 totalSectors) {
  std::memset(&m_Info, 0, sizeof(m_Info));
  m_Info.recordSize = kFsInfoPublicSize;
  m_Info.sectorsPerCluster = 1;
  m_Info.totalSectors = totalSectors;
  std::snprintf(m_Info.label, sizeof(m_Info.label), "%s", LoadEngineString(kStrMyDevice));
}

int KRawFileSystem::MakeRootNodes() {
  if (!CreateRootAndLostFiles(&m_Nodes, {kRawRootName, kRawFolderNameRoom, kNodeStatusContiguous})) return 0;
  m_Nodes.GetAt(0)->typeIndex = 0xFFFF;
  return 1;
}

// A return of 1 leaves m_bScanning false, so ScanSectors then accepts chunks without scanning
// them.
int KRawFileSystem::Begin_ScanFS() {
  if (!m_pVolume) return platform::kErrorNoVolume;

  m_Registry.ResetFoundCounts();
  const int typeCount = m_Registry.GetTypeCount();
  // Types with a recogniser are told of the scan whether selected or not; the selection matters
  // only in ScanSectors.
  for (int i = 0; i < typeCount; ++i) {
    RawFileTypeInfo info;
    if (m_Registry.GetTypeInfo(i, &info) && info.type) info.type->BeginScan();
  }

  m_bScanning = false;
  // Both lists hold bare pointers to nodes of the table, so they are emptied together with it.
  m_PendingHits.clear();
  m_TypeFolders.clear();
  m_Nodes.SetOwner(this);
  m_Nodes.Clear();
  VolumeGeometry geometry{};
  const bool haveGeometry = m_pVolume->GetGeometry(&geometry) == 0;
  ResetDescription(haveGeometry ? geometry.totalSectors : 0);
  // The recognisers divide by the sector size, so it is never 0.
  m_nBytesPerSector = haveGeometry && geometry.bytesPerSector > 0 && geometry.bytesPerSector <= INT_MAX
                          ? static_cast<i32>(geometry.bytesPerSector)
                          : kDefaultBytesPerSector;
  m_bFinished = 0;

  if (!MakeRootNodes()) return 1;
  for (int i = 0; i < typeCount; ++i) {
    RawFileTypeInfo info;
    m_Registry.GetTypeInfo(i, &info);
    // The node gets the full room even for a short description, because NameTypeFolders later
    // overwrites the name in place with one that ends in the count.
    FileNode* folder = m_Nodes.AllocNamedNode(info.description.substr(0, kRawFolderNameRoom), kRawFolderNameRoom);
    if (!folder) return 1;
    folder->flags = kNodeFlagsFolder;
    folder->typeIndex = static_cast<u16>(i);
    folder->attributes = kNodeAttrDirectory;
    folder->status = kNodeStatusContiguous;
    // MakeHitNode gives its nodes this same info.id as parentId, which is what places them in this
    // folder.
    folder->id = static_cast<u32>(info.id);
    folder->parentId = kRootNodeId;
    // One folder is added per index without gaps, so position i here is registry index i, as
    // NameTypeFolders expects.
    m_TypeFolders.push_back(folder);
  }
  m_bScanning = true;
  return platform::kErrorSuccess;
}

// The selected recognisers all see the chunk before any open size is settled: their hits gather in
// m_ChunkHits through ScanWithType, and SettleChunkHits runs once at the end. A chunk that is
// empty or comes outside a scan succeeds without effect.
int KRawFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) {
  if (!m_bScanning || !data || sectorCount == 0) return platform::kErrorSuccess;
  RawScanBlock block{};
  block.firstSector = firstSector;
  block.data = data;
  block.sectorCount = static_cast<i32>(std::min<u32>(sectorCount, INT_MAX));
  block.sectorSize = static_cast<u32>(m_nBytesPerSector);
  block.volume = m_pVolume;

  m_ChunkHits.clear();
  const int typeCount = m_Registry.GetTypeCount();
  for (int i = 0; i < typeCount; ++i) {
    const RawFileTypeInfo* info = m_Registry.PeekTypeInfo(i);
    if (!info || !info->selected || !info->type) continue;
    ScanWithType(i, *info, block, stats);
  }
  SettleChunkHits();
  return platform::kErrorSuccess;
}

void KRawFileSystem::SettleChunkHits() {
  // Types report one after another, so a later type may have found a file that starts
  // before one an earlier type found: an open file ends where the next file on the
  // medium begins, not where the next report points.
  std::stable_sort(m_ChunkHits.begin(), m_ChunkHits.end(),
                   [](const ChunkHit& a, const ChunkHit& b) { return a.start < b.start; });
  // With a file open since sector 100 and hits reported at 300 and then 200, sorting makes 200 end
  // the first file; if the hit at 200 is open too, 300 ends it. Hits with equal starts do not end
  // each other.
  for (const ChunkHit& hit : m_ChunkHits) {
    // A hit whose node could not be made still ends earlier files, since its start is known.
    SizePendingHitsEndedBy(hit.start);
    if (hit.node && hit.node->size == 0) {
      try {
        m_PendingHits.push_back(PendingHit{hit.node, hit.typeIndex});
      } catch (const std::bad_alloc&) {
      }
    }
  }
  m_ChunkHits.clear();
}

void KRawFileSystem::ScanWithType(int typeIndex, const RawFileTypeInfo& info, const RawScanBlock& block,
                                  ScanStats* stats) {
  m_FoundFiles.Clear();
  {
    // A recogniser reads ahead into the file it walks.
    KContentReadScope content;
    info.type->ScanThisFileType(&block, &m_FoundFiles);
  }

  // Numbering carries on across chunks: with foundCount 7, two hits are named with 8 and 9, and 9
  // goes back to the registry.
  int count = info.foundCount;
  const int found = m_FoundFiles.GetCount();
  for (int k = 0; k < found; ++k) {
    RawFoundFile hit{};
    m_FoundFiles.GetAt(k, &hit);

    if (count < INT_MAX) ++count;
    ++m_Info.fileCount;
    if (stats) ++stats->counts[kStatDeepScanHits];

    FileNode* node = MakeHitNode(info, count, hit);
    try {
      m_ChunkHits.push_back(ChunkHit{hit.startSector, node, typeIndex});
    } catch (const std::bad_alloc&) {
    }
  }
  m_Registry.SetFoundCount(typeIndex, count);
}

FileNode* KRawFileSystem::MakeHitNode(const RawFileTypeInfo& info, int count, const RawFoundFile& hit) {
  // Taken before the allocation, so the node does not count itself: with 12 nodes in the table the
  // id is 0x100000C.
  const u32 id = kFirstHitNodeId + static_cast<u32>(m_Nodes.GetCount());
  FileNode* node = m_Nodes.AllocNamedNode(FormatRawHitName(info.extension.c_str(), count));
  if (!node) return nullptr;
  node->flags = kNodeFlagsFolder;
  // A negative size says no more than an open one.
  node->size = hit.size > 0 ? hit.size : 0;
  node->timeOrStart = hit.startSector;
  node->status = kNodeStatusContiguous;
  node->id = id;
  node->parentId = static_cast<u32>(info.id);
  return node;
}

bool KRawFileSystem::AskSizeLimits(int typeIndex, RawSizeLimits* out) {
  RawFileTypeInfo info;
  if (!m_Registry.GetTypeInfo(typeIndex, &info) || !info.type) return false;
  *out = kRawNoSizeLimits;
  return info.type->GetSizeLimits(0, out, static_cast<int32_t>(sizeof(RawSizeLimits))) == 0;
}

// A file that nextStart ends leaves the list even when its type gives no limits and its size stays
// 0. For example, start 100, next 110 and 2048-byte sectors give 20480 bytes before the limits
// apply.
void KRawFileSystem::SizePendingHitsEndedBy(u64 nextStart) {
  std::erase_if(m_PendingHits, [&](const PendingHit& pending) {
    const u64 start = pending.node->timeOrStart;
    if (!EndsOpenHit(start, nextStart)) return false;
    RawSizeLimits limits;
    if (AskSizeLimits(pending.typeIndex, &limits)) {
      pending.node->size = SizeOpenHitBeforeNext(start, nextStart, static_cast<u32>(m_nBytesPerSector), limits);
    }
    return true;
  });
}

void KRawFileSystem::SizePendingHitsAtEnd(u64 totalSectors) {
  for (const PendingHit& pending : m_PendingHits) {
    RawSizeLimits limits;
    if (AskSizeLimits(pending.typeIndex, &limits)) {
      pending.node->size =
          SizeOpenHitAtEnd(pending.node->timeOrStart, totalSectors, static_cast<u32>(m_nBytesPerSector), limits);
    }
  }
  m_PendingHits.clear();
}

void KRawFileSystem::NameTypeFolders() {
  const int typeCount = m_Registry.GetTypeCount();
  for (int i = 0; i < typeCount; ++i) {
    RawFileTypeInfo info;
    if (!m_Registry.GetTypeInfo(i, &info)) continue;
    // After a Begin_ScanFS that stopped early there are fewer folders than types; a type without
    // one still gets its EndScan.
    if (static_cast<size_t>(i) < m_TypeFolders.size()) {
      // Begin_ScanFS gave every folder room for kRawFolderNameRoom characters.
      const std::string name = FormatRawFolderName(info.description.c_str(), info.foundCount);
      std::memcpy(m_TypeFolders[static_cast<size_t>(i)]->name, name.c_str(), name.size() + 1);
    }
    if (info.type) info.type->EndScan();
  }
}

int KRawFileSystem::End_ScanFS() {
  // The total noted by Begin_ScanFS serves when the geometry cannot be read now; if that was 0
  // too, open files get size 0.
  u64 totalSectors = m_Info.totalSectors;
  VolumeGeometry geometry{};
  if (m_pVolume && m_pVolume->GetGeometry(&geometry) == 0) totalSectors = geometry.totalSectors;
  // The order matters: limits are asked before NameTypeFolders sends EndScan, and the folder names
  // need the found counts and m_TypeFolders, which are cleared only afterwards.
  SizePendingHitsAtEnd(totalSectors);
  NameTypeFolders();
  m_Registry.ResetFoundCounts();
  m_TypeFolders.clear();
  m_bScanning = false;
  m_bFinished = 1;
  return platform::kErrorSuccess;
}
