#include "Kernel/Udf/KUdfFileSystem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_set>

#include "Kernel/Base/Result.h"
#include "Kernel/FileTree/DirTreeBuilder.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/Stream/KMemoryFileStream.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfText.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace kernel;
using namespace udf;

namespace {

// Chunks of the writer: 16 sectors.
constexpr u32 kRecoverChunkSectors = 16;

// The drive's title as the disc object forms it: "(name) description", the
// description alone when there is no name, "My Drive" when both are empty.
std::string DriveTitle(IVolumeIO* volume) {
  std::string name;
  std::string description;
  if (volume) {
    volume->GetName(&name);
    volume->GetDescription(&description);
  }
  std::string title = name.empty() ? description : "(" + name + ") " + description;
  if (title.empty()) title = "My Drive";
  return title;
}


}  // namespace

KUdfFileSystem::KUdfFileSystem() : m_Table(kNodeExtraBytes) { ResetVolumeState(); }

KUdfFileSystem::~KUdfFileSystem() = default;

void KUdfFileSystem::ResetVolumeState() {
  m_Table.SetOwner(this);
  m_Table.Clear();
  m_Vat.clear();
  m_nPartitionStart = 0xFFFFFFFFu;
  m_nPartitionLength = 0xFFFFFFFFu;
  m_nSectorBias = 0;
}

void KUdfFileSystem::SetVolume(IVolumeIO* volume) {
  m_pVolume = volume;
  m_nBytesPerSector = 2048;
  m_nMediumSectors = 0;
  VolumeGeometry geometry{};
  if (volume && volume->GetGeometry(&geometry) == kResultSuccess) {
    if (geometry.bytesPerSector != 0) m_nBytesPerSector = geometry.bytesPerSector;
    m_nMediumSectors = geometry.totalSectors;
  }
}

int KUdfFileSystem::GetFsCount(int* count) {
  if (count) *count = m_nFullScan ? 1 : 0;
  return 1;
}

int KUdfFileSystem::BuildTree(KFileTree* tree) {
  KDirTreeBuilder builder;
  return builder.Build(&m_Table, tree, this, 1);
}

FileNode* KUdfFileSystem::MakeRecord(const std::string& name, u32 id, u32 parentId, u16 flags,
                                     u16 status, u16 attributes) {
  const std::string stored = CutUtf8(name, KFileNodeTable::kMaxStoredNameLength);
  FileNode* node = m_Table.AllocNode(static_cast<int>(stored.size()));
  if (!node) return nullptr;
  std::memcpy(node->name, stored.c_str(), stored.size() + 1);
  node->id = id;
  node->parentId = parentId;
  node->flags = flags;
  node->status = status;
  node->attributes = attributes;
  return node;
}

void KUdfFileSystem::SetRecordEntry(FileNode* record, u32 feSector, u32 sectors) {
  record->SetReaderU32(kReaderFeSector, feSector);
  record->SetReaderU32(kReaderSectors, sectors);
}

bool KUdfFileSystem::CreateRootRecords() {
  // Record 0 gets room for a name of kRootNameCapacity characters, so that the
  // names given to it later fit.
  FileNode* root = m_Table.AllocNode(kRootNameCapacity);
  if (!root) return false;
  const std::string title = CutUtf8(DriveTitle(m_pVolume), kRootNameCapacity);
  std::memcpy(root->name, title.c_str(), title.size() + 1);
  root->id = kRootNodeId;
  root->parentId = kRootNodeId;
  root->flags = kNodeFlagsSpecialFolder;
  root->status = kNodeStatusExisting;
  root->attributes = kNodeAttrDirectory;
  return MakeRecord(LoadEngineString(kStrLostFiles), kLostFilesNodeId, kRootNodeId,
                    kNodeFlagsSpecialFolder, kNodeStatusLostFolder, kNodeAttrDirectory) != nullptr;
}

u64 KUdfFileSystem::MapBlock(u32 block) const {
  if (!m_Vat.empty() && block < m_Vat.size()) return u64{m_nPartitionStart} + m_Vat[block];
  return u64{m_nSectorBias} + m_nPartitionStart + block;
}

u32 KUdfFileSystem::EntrySectors(u32 icbLength) {
  const u64 sectors = BlocksFor(icbLength);
  return static_cast<u32>(std::clamp<u64>(sectors, 1, kMaxEntrySectors));
}

u32 KUdfFileSystem::SectorBufferBytes() const { return std::max(m_nBytesPerSector, kBlockBytes); }

u64 KUdfFileSystem::BufferSectorLimit() const {
  if (m_nMediumSectors != 0) return std::min<u64>(kMaxBufferSectors, m_nMediumSectors);
  return kMaxBufferSectors;
}

std::unique_ptr<u8[]> KUdfFileSystem::ReadSectorsNew(u64 sector, u32 count) {
  if (!m_pVolume || count == 0 || count > BufferSectorLimit()) return nullptr;
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[u64{count} * SectorBufferBytes()]);
  if (!buffer) return nullptr;
  if (m_pVolume->ReadSectors(sector, buffer.get(), count) != kResultSuccess) return nullptr;
  return buffer;
}

std::unique_ptr<u8[]> KUdfFileSystem::ReadExtents(const KExtentList& extents, u64* bytes) {
  *bytes = 0;
  if (!m_pVolume) return nullptr;
  u64 total = 0;
  u32 largest = 0;
  for (const SectorExtent& extent : extents) {
    total += extent.count;
    largest = std::max(largest, extent.count);
  }
  if (total == 0 || total > BufferSectorLimit()) return nullptr;
  // Each read fills count sectors of the volume's size; on a volume of sectors
  // larger than a block the last read may run past 2048 bytes per sector.
  const u64 slack = u64{largest} * (SectorBufferBytes() - kBlockBytes);
  std::unique_ptr<u8[]> buffer(new (std::nothrow) u8[total * kBlockBytes + slack]);
  if (!buffer) return nullptr;
  u64 offset = 0;
  for (const SectorExtent& extent : extents) {
    if (extent.count == 0) continue;
    m_pVolume->ReadSectors(extent.start, buffer.get() + offset, extent.count);
    offset += u64{extent.count} * kBlockBytes;
  }
  *bytes = total * kBlockBytes;
  return buffer;
}

void KUdfFileSystem::ResetDirectoryBudget() {
  m_nDirectoryBudget = m_nMediumSectors != 0 ? m_nMediumSectors : kUnknownMediumBudget;
}

std::unique_ptr<u8[]> KUdfFileSystem::ReadDirectoryExtents(const KExtentList& extents, u64* bytes) {
  *bytes = 0;
  u64 sectors = 0;
  for (const SectorExtent& extent : extents) sectors += extent.count;
  if (sectors > m_nDirectoryBudget) return nullptr;
  m_nDirectoryBudget -= sectors;
  return ReadExtents(extents, bytes);
}

int KUdfFileSystem::ParseFileEntry(std::span<const u8> bytes, UdfParsedEntry* out) {
  const u64 partitionStart = m_nPartitionStart == 0xFFFFFFFFu ? 0 : m_nPartitionStart;
  if (!udf::ParseFileEntry(bytes, partitionStart, out)) return 0;
  FollowContinuations(out);
  return 1;
}

void KUdfFileSystem::FollowContinuations(UdfParsedEntry* entry) {
  const u64 partitionStart = m_nPartitionStart == 0xFFFFFFFFu ? 0 : m_nPartitionStart;
  std::unordered_set<u32> seen;
  UdfContinuation next = entry->continuation;
  for (u32 step = 0; next.present && step < kMaxContinuations; ++step) {
    if (!seen.insert(next.block).second) break;
    const std::unique_ptr<u8[]> sector = ReadSectorsNew(partitionStart + next.block, 1);
    if (!sector) break;
    const u32 bytes = std::min<u32>(kBlockBytes, std::max<u32>(next.length, kAedDescriptorArea));
    UdfContinuation after;
    if (!ParseAllocationExtent(std::span<const u8>(sector.get(), bytes), entry->allocationType,
                               partitionStart, &entry->extents, &after)) {
      break;
    }
    next = after;
  }
}

IFileStream* KUdfFileSystem::OpenFile(FileNode* node) {
  if (!node || !m_pVolume) return nullptr;
  if (!(node->flags & kNodeFlagAttributesValid) || !(node->flags & kNodeFlagSizeValid)) {
    return nullptr;
  }
  if (node->attributes & (kNodeAttrCompressed | kNodeAttrEncrypted | kNodeAttrDirectory)) {
    return nullptr;
  }
  if (node->size <= 0) return nullptr;
  const u32 sectors = std::clamp<u32>(node->GetReaderU32(kReaderSectors), 1, kMaxEntrySectors);
  const std::unique_ptr<u8[]> buffer = ReadSectorsNew(node->GetReaderU32(kReaderFeSector), sectors);
  if (!buffer) return nullptr;
  UdfParsedEntry entry;
  if (!ParseFileEntry(std::span<const u8>(buffer.get(), u64{sectors} * kBlockBytes), &entry)) {
    return nullptr;
  }
  if (entry.allocationType == kAdEmbedded) {
    std::unique_ptr<KMemoryFileStream> stream(new (std::nothrow)
                                                  KMemoryFileStream(node->name, m_pVolume));
    if (!stream || !stream->SetData(entry.embedded, entry.EmbeddedFileBytes())) return nullptr;
    return stream.release();
  }
  std::unique_ptr<KExtentFileStream> stream(new (std::nothrow) KExtentFileStream(node, m_pVolume));
  if (!stream || !stream->SetExtents(entry.extents)) return nullptr;
  return stream.release();
}

int KUdfFileSystem::RecoverFile(FileNode* node, std::string* path) {
  if (!path) return kResultInvalidParameter;
  std::unique_ptr<IFileStream> stream(OpenFile(node));
  if (!stream) return kResultFailed;
  return SaveStreamToFile(stream.get(), static_cast<u64>(node->size),
                          kRecoverChunkSectors * m_nBytesPerSector, *path);
}

int KUdfFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  if (!WriteU32(stream, static_cast<u32>(m_nFullScan)) || !WriteU32(stream, m_nPartitionStart) ||
      !WriteU32(stream, m_nPartitionLength) || !WriteU32(stream, m_nSectorBias) ||
      !WriteU32(stream, static_cast<u32>(m_Vat.size()))) {
    return 0;
  }
  for (u32 entry : m_Vat) {
    if (!WriteU32(stream, entry)) return 0;
  }
  return m_Table.Save(stream);
}

int KUdfFileSystem::Load(IDataStream* stream) {
  if (!stream) return 0;
  u32 fullScan = 0;
  u32 count = 0;
  if (!ReadU32(stream, &fullScan) || !ReadU32(stream, &m_nPartitionStart) ||
      !ReadU32(stream, &m_nPartitionLength) || !ReadU32(stream, &m_nSectorBias) ||
      !ReadU32(stream, &count)) {
    return 0;
  }
  m_nFullScan = static_cast<i32>(fullScan);
  m_Vat.clear();
  // The count comes from the file: the entries are read in pieces, so a count the
  // file cannot back ends the load at its end instead of sizing an allocation.
  const i32 entries = static_cast<i32>(count);
  constexpr u32 kPiece = 4096;
  u8 piece[kPiece * 4];
  for (i64 left = entries; left > 0;) {
    const u32 n = static_cast<u32>(std::min<i64>(left, kPiece));
    if (!ReadExact(stream, piece, n * 4)) return 0;
    try {
      for (u32 i = 0; i < n; ++i) m_Vat.push_back(ReadLe32(piece + 4 * i));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    left -= n;
  }
  m_Table.SetOwner(this);
  m_Table.Clear();
  return m_Table.Load(stream);
}
