/*
 * Mounts the UDF volume of one track and fills the node table with its directory tree. MountUdf
 * goes from the anchor to the volume descriptors, then to the virtual table if the volume has one,
 * the file set and the root, and each step needs what the one before it found. The shared
 * partition map carries the start, table and sector bias from these steps into the listing.
 * Directories are not walked by recursion: ReadFileEntry queues them in m_Pending, and
 * ListPendingDirectories takes them out and parses their names, which leads back to ReadFileEntry.
 */
#include "Kernel/Udf/UdfTrackReader.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfFid.h"
#include "Kernel/Udf/UdfNodes.h"
#include "Kernel/Udf/UdfSectorReader.h"
#include "Kernel/Udf/UdfTag.h"
#include "Kernel/Udf/UdfVat.h"
#include "Kernel/Volume/VolumeIO.h"

namespace udf {

namespace {

std::span<const u8> Block(const std::unique_ptr<u8[]>& buffer) {
  return std::span<const u8>(buffer.get(), kBlockBytes);
}

}  // namespace

UdfTrackReader::UdfTrackReader(UdfSectorReader* reader, UdfPartitionMap* map, KFileNodeTable* table,
                               KProgressClient* progress)
    : m_pReader(reader), m_pMap(map), m_pTable(table), m_pProgress(progress) {}

UdfMountResult UdfTrackReader::MountUdf(int track) {
  i64 trackStart = 0;
  i64 trackLength = 0;
  int isAudio = 0;
  // Tracks count from 1 here and from 0 in GetTrackInfo, so track 1 asks for index 0.
  if (!m_pReader->GetVolume()->GetTrackInfo(track - 1, &trackStart, &trackLength, &isAudio)) {
    return UdfMountResult::kNoTrackInfo;
  }
  if (isAudio || trackStart < 0) return UdfMountResult::kNothingFound;
  UdfAnchor anchor;
  UdfPartitionInfo partition;
  UdfLogicalVolumeInfo volume;
  if (!ReadAnchor(static_cast<u64>(trackStart), &anchor)) return UdfMountResult::kNothingFound;
  if (!FindVolumeDescriptors(anchor, &partition, &volume)) return UdfMountResult::kNothingFound;
  // ReadVirtualTable and FindFileSet take the partition's place from the map, so it is filled
  // before either runs.
  m_pMap->start = partition.start;
  m_pMap->length = partition.length;
  if (volume.isVirtual) ReadVirtualTable(trackStart, trackLength, volume);

  UdfFileSetInfo fileSet;
  const FileSetSearch search = FindFileSet(anchor, volume, &fileSet);
  if (search == FileSetSearch::kReadFailed) return UdfMountResult::kNothingFound;
  if (search == FileSetSearch::kFound) ListRoot(volume, fileSet);
  // ListRoot maps blocks through m_pMap, so the table is dropped only after it returns.
  m_pMap->vat.clear();
  return search == FileSetSearch::kFound ? UdfMountResult::kListed : UdfMountResult::kNothingFound;
}

bool UdfTrackReader::ReadAnchor(u64 trackStart, UdfAnchor* anchor) {
  const std::unique_ptr<u8[]> sector = m_pReader->ReadSectors(trackStart + kAnchorSector, 1);
  return sector && ParseAnchor(Block(sector), anchor);
}

bool UdfTrackReader::FindVolumeDescriptors(const UdfAnchor& anchor, UdfPartitionInfo* partition,
                                           UdfLogicalVolumeInfo* volume) {
  bool havePartition = false;
  bool haveVolume = false;
  const struct {
    u32 location;
    u32 length;
  } ranges[] = {{anchor.mainLocation, anchor.mainLength}, {anchor.reserveLocation, anchor.reserveLength}};
  // The reserve sequence is read only while the main one has left a descriptor missing. An
  // unreadable sector is skipped and does not end the search.
  for (const auto& range : ranges) {
    const u64 count = std::min<u64>(BlocksFor(range.length), kMaxSequenceSectors);
    for (u64 s = 0; s < count && !(havePartition && haveVolume); ++s) {
      m_pProgress->SetValue(0);
      const std::unique_ptr<u8[]> sector = m_pReader->ReadSectors(u64{range.location} + s, 1);
      UdfTag tag;
      if (!sector || !ReadTag(Block(sector), &tag)) continue;
      if (tag.identifier == kTagPartition) {
        // A later partition descriptor that fails to parse must not undo an earlier success.
        havePartition = ParsePartitionDescriptor(Block(sector), partition) || havePartition;
      } else if (tag.identifier == kTagLogicalVolume) {
        // Parsing into a candidate keeps a volume already found intact when this descriptor fails.
        UdfLogicalVolumeInfo candidate;
        if (ParseLogicalVolumeDescriptor(Block(sector), &candidate)) {
          *volume = candidate;
          haveVolume = true;
        }
      }
    }
  }
  // The reads and parsers here work in blocks of kBlockBytes, so a volume with another block size
  // is turned down.
  return havePartition && haveVolume && volume->blockSize == kBlockBytes;
}

void UdfTrackReader::ReadVirtualTable(i64 trackStart, i64 trackLength, const UdfLogicalVolumeInfo& volume) {
  // The table's entry is looked for in the last sector of the track, then in the last of the
  // partition. A track at 1000 with 500 sectors gives sector 1499.
  const bool read = trackLength > 0 && ReadVat(static_cast<u64>(trackStart + trackLength - 1), volume.identifier);
  if (!read && m_pMap->length > 0) ReadVat(u64{m_pMap->start} + m_pMap->length - 1, volume.identifier);
}

bool UdfTrackReader::ReadVat(u64 sector, const u8* lvIdentifier) {
  m_pMap->vat.clear();
  const std::unique_ptr<u8[]> buffer = m_pReader->ReadSectors(sector, 1);
  if (!buffer) return false;
  UdfParsedEntry entry;
  if (!m_pReader->ParseEntry(Block(buffer), m_pMap->EntryBase(), &entry)) return false;
  // Embedded table bytes lie inside buffer, so they are parsed while it is still alive.
  if (entry.allocationType == kAdEmbedded) {
    return ParseVat(std::span<const u8>(entry.embedded, entry.embeddedBytes), entry.size, entry.fileType,
                    lvIdentifier, &m_pMap->vat) != 0;
  }
  u64 bytes = 0;
  const std::unique_ptr<u8[]> table = m_pReader->ReadExtents(entry.extents, &bytes);
  if (!table) return false;
  return ParseVat(std::span<const u8>(table.get(), bytes), entry.size, entry.fileType, lvIdentifier,
                  &m_pMap->vat) != 0;
}

// The file set descriptor: at its block, or a little later on a volume whose blocks
// were laid down shifted. On a virtual volume its block is a virtual one. A read
// that fails ends the search with the table of a virtual volume kept.
UdfTrackReader::FileSetSearch UdfTrackReader::FindFileSet(const UdfAnchor& anchor, const UdfLogicalVolumeInfo& volume,
                                                          UdfFileSetInfo* fileSet) {
  const u64 partitionStart = m_pMap->start;
  u64 base = partitionStart;
  const u64 fileSetBlock = volume.fileSetBlock;
  // If the file set would fall before a main descriptor sequence that lies after the partition
  // start, blocks are counted from that sequence instead. With start 257, block 10 and the
  // sequence at 300, 267 lies before 300, so the search begins at 310.
  if (anchor.mainLocation > partitionStart && partitionStart + fileSetBlock < anchor.mainLocation) {
    base = anchor.mainLocation;
  }
  const u64 first = m_pMap->vat.empty() ? base + fileSetBlock : m_pMap->MapBlock(volume.fileSetBlock);
  for (u32 distance = 0; distance < kFileSetSearchSectors; ++distance) {
    m_pProgress->SetValue(0);
    const std::unique_ptr<u8[]> sector = m_pReader->ReadSectors(first + distance, 1);
    if (!sector) return FileSetSearch::kReadFailed;
    if (ParseFileSetDescriptor(Block(sector), fileSet)) {
      // The bias is how far the file set lies from where the partition start puts it. In the case
      // of 257, 10 and 300, a hit at distance 2 gives 2 + 43 = 45, and 257 + 10 + 45 is sector
      // 312, where it was found.
      m_pMap->sectorBias = m_pMap->vat.empty() ? distance + static_cast<u32>(base - partitionStart) : 0;
      return FileSetSearch::kFound;
    }
  }
  return FileSetSearch::kNotFound;
}

void UdfTrackReader::ListRoot(const UdfLogicalVolumeInfo& volume, const UdfFileSetInfo& fileSet) {
  FileNode* root = m_pTable->GetAt(0);
  if (!root) return;
  SetUdfRootName(m_pTable, volume.name + "(UDF)");
  const u64 rootSector = m_pMap->MapBlock(fileSet.rootBlock);
  // The result is not used: once the file set is found the track counts as listed, even if the
  // root's entry cannot be read.
  ReadFileEntry(rootSector, EntrySectors(fileSet.rootLength), root, 0);
  ListPendingDirectories();
}

bool UdfTrackReader::ReadFileEntry(u64 sector, u32 sectors, FileNode* record, int depth) {
  const std::unique_ptr<u8[]> buffer = m_pReader->ReadSectors(sector, sectors);
  if (!buffer) return false;
  UdfParsedEntry entry;
  if (!m_pReader->ParseEntry(std::span<const u8>(buffer.get(), u64{sectors} * kBlockBytes), m_pMap->EntryBase(),
                             &entry)) {
    return false;
  }
  // The record's own flag, set from the name that led here, decides this, not the file type in the
  // entry.
  const bool directory = record->IsDirectory();
  if (directory) {
    // The runs are measured from EntryBase, which leaves out the bias found with the file set.
    // Only a directory's runs are used after this point, so only they are shifted.
    for (int i = 0; i < entry.extents.GetCount(); ++i) entry.extents.GetAt(i).start += m_pMap->sectorBias;
  }
  // The record's size is signed, so a larger value from the disc would turn negative without the
  // cap.
  record->size = static_cast<i64>(std::min<u64>(entry.size, INT64_MAX));
  record->timeOrStart = entry.modified;
  // A directory at the depth limit keeps its record, size and time, but its contents are not
  // listed.
  if (!directory || depth >= kMaxDirectoryDepth) return true;
  try {
    PendingDirectory pending;
    pending.record = record;
    pending.feSector = sector;
    pending.size = entry.size;
    pending.depth = depth;
    if (entry.allocationType == kAdEmbedded) {
      pending.isEmbedded = true;
      // The embedded bytes point into buffer, which is freed on return, so the queue needs its own
      // copy.
      pending.embedded.assign(entry.embedded, entry.embedded + entry.EmbeddedFileBytes());
    } else {
      pending.extents = entry.extents;
    }
    m_Pending.push_back(std::move(pending));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void UdfTrackReader::ListPendingDirectories() {
  std::unordered_set<u64> listed;
  while (!m_Pending.empty()) {
    // The item is moved out and popped before it is read, because ReadDirectory may append to
    // m_Pending and move its elements. Taking from the back lists the directory queued last first.
    PendingDirectory directory = std::move(m_Pending.back());
    m_Pending.pop_back();
    try {
      // Directories are known by the sector of their entry. One reached again, through a loop or a
      // second name, is not listed twice, so the walk ends.
      if (!listed.insert(directory.feSector).second) continue;
    } catch (const std::bad_alloc&) {
      return;
    }
    m_pProgress->SetValue(0);
    ReadDirectory(directory);
  }
}

bool UdfTrackReader::ReadDirectory(const PendingDirectory& directory) {
  if (directory.isEmbedded) {
    ParseFids(directory.embedded.data(), directory.embedded.size(), directory.record, directory.depth);
    return true;
  }
  u64 bytes = 0;
  const std::unique_ptr<u8[]> data = m_pReader->ReadDirectoryExtents(directory.extents, &bytes);
  if (!data) return false;
  // Parsing stops at the directory's size or at the bytes read, whichever is smaller: a size of
  // 3000 in two sectors parses 3000 bytes, not 4096.
  ParseFids(data.get(), std::min(directory.size, bytes), directory.record, directory.depth);
  return true;
}

void UdfTrackReader::ParseFids(const u8* data, u64 length, const FileNode* parent, int depth) {
  std::string name;
  ForEachFid(data, length, [&](const UdfFid& fid) {
    const u64 feSector = m_pMap->MapBlock(fid.icbBlock);
    // The id is the sector plus 4096 and must not wrap into the ids of the root,
    // "Lost Files" or other entries.
    if (feSector > 0xFFFFFFFFull - kQuickScanIdOffset) return;
    fid.DecodeName(&name);
    const u32 sectors = EntrySectors(fid.icbLength);
    // An entry at sector 300 gets the id 4396, under the parent's id.
    FileNode* record = MakeUdfRecord(m_pTable, name, static_cast<u32>(feSector) + kQuickScanIdOffset, parent->id,
                                     kNodeFlagsDiscEntry, kNodeStatusExisting,
                                     fid.IsDirectory() ? kNodeAttrDirectory : 0);
    if (!record) return;
    SetRecordEntry(record, static_cast<u32>(feSector), sectors);
    // The result is ignored on purpose of the walk: a name whose entry cannot be read keeps its
    // record, and the remaining names are still listed.
    ReadFileEntry(feSector, sectors, record, depth + 1);
  });
}

}  // namespace udf
