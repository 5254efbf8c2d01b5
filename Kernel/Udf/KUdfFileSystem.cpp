/*
 * Joins two ways of listing a UDF volume to one node table and one partition map. BuildFileList
 * walks a track in one call, while a Full Scan needs Begin_ScanFS, then ScanSectors for the
 * chunks, then End_ScanFS, which turns the sieved entries into nodes. OpenFile goes back to the
 * volume for a node's file entry and picks a memory or an extent stream by how the data is stored;
 * RecoverFile writes that stream out. Save and Load carry the scan flag, the map and the table, so
 * files can be opened after a load once a volume is set.
 */
#include "Kernel/Udf/KUdfFileSystem.h"

#include <algorithm>
#include <new>

#include "platform/Win32Error.h"
#include "Kernel/FileTree/DirTreeBuilder.h"
#include "Kernel/Stream/KExtentFileStream.h"
#include "Kernel/Stream/KMemoryFileStream.h"
#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfTrackReader.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace udf;

namespace {

// Chunks of the writer: 16 sectors.
constexpr u32 kRecoverChunkSectors = 16;

constexpr char kFullScanRootName[] = "UDF file system";

}  // namespace

KUdfFileSystem::KUdfFileSystem() : m_Table(kNodeExtraBytes) { ResetVolumeState(); }

KUdfFileSystem::~KUdfFileSystem() = default;

// Leaves the scan flag, the voted start and the sieve alone; Begin_ScanFS sets those itself.
void KUdfFileSystem::ResetVolumeState() {
  m_Table.SetOwner(this);
  m_Table.Clear();
  m_Map.Reset();
}

void KUdfFileSystem::SetVolume(IVolumeIO* volume) { m_Reader.SetVolume(volume); }

int KUdfFileSystem::GetFsCount(int* count) {
  // The flag is also restored by Load, so a loaded Quick Scan still counts 0.
  if (count) *count = m_nFullScan ? 1 : 0;
  return 1;
}

int KUdfFileSystem::BuildTree(KFileTree* tree) {
  KDirTreeBuilder builder;
  return builder.Build(&m_Table, tree, this, 1);
}

// ---- Quick Scan ----

int KUdfFileSystem::BuildFileList(int track) {
  // Returning before the Clear below keeps the nodes of a Full Scan from being wiped.
  if (!m_Reader.GetVolume() || m_nFullScan) return platform::kErrorSuccess;
  m_Table.SetOwner(this);
  m_Table.Clear();
  (void)CreateUdfRootRecords(&m_Table, m_Reader.GetVolume());
  SetPhase(kPhaseListFiles);
  SetMaxValue(1);
  Start();
  m_Reader.ResetDirectoryBudget();
  // The walk works on the members themselves, so the map it leaves is the one OpenFile and Save
  // use later.
  UdfTrackReader walk(&m_Reader, &m_Map, &m_Table, this);
  const UdfMountResult mounted = walk.MountUdf(track);
  Finish();
  return mounted == UdfMountResult::kNoTrackInfo ? platform::kErrorFunctionFailed : platform::kErrorSuccess;
}

// ---- Full Scan ----

int KUdfFileSystem::Begin_ScanFS() {
  ResetVolumeState();
  m_nVotedStart = 0;
  m_Map.start = 0;
  m_nFullScan = 1;
  m_Sieve.Clear();
  return platform::kErrorSuccess;
}

int KUdfFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) {
  if (!data) return platform::kErrorSuccess;
  const u64 sectorBytes = m_Reader.GetBytesPerSector();
  const u64 total = u64{sectorCount} * sectorBytes;
  for (u32 i = 0; i < sectorCount; ++i) {
    const u64 offset = u64{i} * sectorBytes;
    // The span runs from this sector to the end of the chunk, so a structure longer than one
    // sector can be followed: with 16 sectors of 2048 bytes, sector 0 sees 32768 bytes and sector
    // 15 only 2048.
    m_Sieve.SieveSector(stats, static_cast<u32>(firstSector + i), std::span<const u8>(data + offset, total - offset));
  }
  return platform::kErrorSuccess;
}

int KUdfFileSystem::End_ScanFS() {
  // Both starts are read before the sieve hands over its entries and is cleared.
  m_nVotedStart = m_Sieve.VotedStart();
  const u32 partitionStart = m_Sieve.PartitionStart();
  UdfFullScanRebuilder rebuilder(&m_Reader, &m_Table, this, m_Sieve.TakeEntries(), m_Sieve.TakeRuns(),
                                 m_nVotedStart);
  m_Sieve.Clear();
  // When this fails the scan still reports success, and the map keeps the start of 0 from
  // Begin_ScanFS.
  if (!rebuilder.Order()) return platform::kErrorSuccess;
  // Files open at partition start + block. Without a partition descriptor in the
  // whole scan the voted start is the best knowledge of where the partition lies.
  m_Map.start = partitionStart;
  if (CreateUdfRootRecords(&m_Table, m_Reader.GetVolume())) SetUdfRootName(&m_Table, kFullScanRootName);
  rebuilder.Rebuild(partitionStart);
  return platform::kErrorSuccess;
}

// ---- Opening and writing out ----

IFileStream* KUdfFileSystem::OpenFile(FileNode* node) {
  IVolumeIO* volume = m_Reader.GetVolume();
  if (!node || !volume) return nullptr;
  // Size and attributes mean something only when their flags are set, so this test comes before
  // the two that read them.
  if (!(node->flags & kNodeFlagAttributesValid) || !(node->flags & kNodeFlagSizeValid)) return nullptr;
  if (node->attributes & (kNodeAttrCompressed | kNodeAttrEncrypted | kNodeAttrDirectory)) return nullptr;
  if (node->size <= 0) return nullptr;
  // The count comes from the node's record, which may have been loaded from a file; 0 becomes 1
  // and 40 becomes 16, which bounds the read.
  const u32 sectors = std::clamp<u32>(node->GetReaderU32(kReaderSectors), 1, kMaxEntrySectors);
  const std::unique_ptr<u8[]> buffer = m_Reader.ReadSectors(node->GetReaderU32(kReaderFeSector), sectors);
  if (!buffer) return nullptr;
  UdfParsedEntry entry;
  if (!m_Reader.ParseEntry(std::span<const u8>(buffer.get(), u64{sectors} * kBlockBytes), m_Map.EntryBase(),
                           &entry)) {
    return nullptr;
  }
  if (entry.allocationType == kAdEmbedded) {
    std::unique_ptr<KMemoryFileStream> stream(new (std::nothrow) KMemoryFileStream(node->name, volume));
    // SetData copies the bytes, so the stream does not depend on buffer, which is freed on return.
    if (!stream || !stream->SetData(entry.embedded, entry.EmbeddedFileBytes())) return nullptr;
    return stream.release();
  }
  std::unique_ptr<KExtentFileStream> stream(new (std::nothrow) KExtentFileStream(node, volume));
  if (!stream || !stream->SetExtents(entry.extents)) return nullptr;
  // The caller owns the stream from here, as RecoverFile does with its unique_ptr.
  return stream.release();
}

int KUdfFileSystem::RecoverFile(FileNode* node, std::string* path) {
  if (!path) return platform::kErrorInvalidParameter;
  std::unique_ptr<IFileStream> stream(OpenFile(node));
  if (!stream) return platform::kErrorFunctionFailed;
  // A stream means OpenFile has already refused a null node and a size of 0 or less, so the node
  // can be read and the cast keeps its value. With 2048-byte sectors a chunk is 32768 bytes.
  return SaveStreamToFile(stream.get(), static_cast<u64>(node->size),
                          kRecoverChunkSectors * m_Reader.GetBytesPerSector(), *path);
}

// ---- The saved state ----

int KUdfFileSystem::Save(IDataStream* stream) {
  if (!stream) return 0;
  // Load reads these five words in this same order, so a change here must be matched there.
  if (!WriteU32(stream, static_cast<u32>(m_nFullScan)) || !WriteU32(stream, m_Map.start) ||
      !WriteU32(stream, m_Map.length) || !WriteU32(stream, m_Map.sectorBias) ||
      !WriteU32(stream, static_cast<u32>(m_Map.vat.size()))) {
    return 0;
  }
  for (u32 entry : m_Map.vat) {
    if (!WriteU32(stream, entry)) return 0;
  }
  return m_Table.Save(stream);
}

int KUdfFileSystem::Load(IDataStream* stream) {
  if (!stream) return 0;
  u32 fullScan = 0;
  u32 count = 0;
  if (!ReadU32(stream, &fullScan) || !ReadU32(stream, &m_Map.start) || !ReadU32(stream, &m_Map.length) ||
      !ReadU32(stream, &m_Map.sectorBias) || !ReadU32(stream, &count)) {
    return 0;
  }
  m_nFullScan = static_cast<i32>(fullScan);
  m_Map.vat.clear();
  // The count comes from the file: the entries are read in pieces, so a count the
  // file cannot back ends the load at its end instead of sizing an allocation.
  const i32 entries = static_cast<i32>(count);
  constexpr u32 kPiece = 4096;
  u8 piece[kPiece * 4];
  for (i64 left = entries; left > 0;) {
    // 10000 entries are read as 4096, 4096 and 1808.
    const u32 n = static_cast<u32>(std::min<i64>(left, kPiece));
    if (!ReadExact(stream, piece, n * 4)) return 0;
    try {
      for (u32 i = 0; i < n; ++i) m_Map.vat.push_back(ReadLe32(piece + 4 * i));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    left -= n;
  }
  m_Table.SetOwner(this);
  m_Table.Clear();
  return m_Table.Load(stream);
}
