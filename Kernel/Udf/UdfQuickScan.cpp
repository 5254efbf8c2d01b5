// The Quick Scan of one data track: anchor, volume descriptor sequences, virtual
// allocation table, file set descriptor, and the directory tree from the root.

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Kernel/Base/Result.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfFid.h"
#include "Kernel/Udf/UdfTag.h"
#include "Kernel/Udf/UdfText.h"
#include "Kernel/Udf/UdfVat.h"
#include "Kernel/Udf/UdfVolumeDescriptors.h"
#include "Kernel/Volume/VolumeIO.h"

using namespace kernel;
using namespace udf;

namespace {

constexpr u16 kEntryFlags = kNodeFlagsDiscEntry;

// Views exactly one block, so the buffer must be non-null and at least kBlockBytes long; callers
// test the pointer first.
std::span<const u8> Block(const std::unique_ptr<u8[]>& buffer) {
  return std::span<const u8>(buffer.get(), kBlockBytes);
}

}  // namespace

// Does nothing, and reports success, without a volume or when m_nFullScan is set. Otherwise each
// early return of MountUdf still comes back here, so the queue is emptied and Finish called
// whatever the outcome.
int KUdfFileSystem::BuildFileList(int track) {
  if (!m_pVolume || m_nFullScan) return kResultSuccess;
  m_Table.SetOwner(this);
  m_Table.Clear();
  CreateRootRecords();
  SetPhase(kPhaseListFiles);
  SetMaxValue(1);
  Start();
  ResetDirectoryBudget();
  const int result = MountUdf(track);
  m_Pending.clear();
  m_Pending.shrink_to_fit();
  Finish();
  return result;
}

// Takes a track number counted from 1. Only missing track information is a failure: an audio
// track, or one where no usable UDF volume is found, returns success and leaves just the root
// records.
int KUdfFileSystem::MountUdf(int track) {
  i64 trackStart = 0;
  i64 trackLength = 0;
  int isAudio = 0;
  if (!m_pVolume->GetTrackInfo(track - 1, &trackStart, &trackLength, &isAudio)) {
    return kResultFailed;
  }
  if (isAudio || trackStart < 0) return kResultSuccess;

  std::unique_ptr<u8[]> sector = ReadSectorsNew(static_cast<u64>(trackStart) + kAnchorSector, 1);
  UdfAnchor anchor;
  if (!sector || !ParseAnchor(Block(sector), &anchor)) return kResultSuccess;

  // The main sequence, then the reserve, until both descriptors have been seen.
  UdfPartitionInfo partition;
  UdfLogicalVolumeInfo volume;
  bool havePartition = false;
  bool haveVolume = false;
  const struct {
    u32 location;
    u32 length;
  } ranges[] = {{anchor.mainLocation, anchor.mainLength},
                {anchor.reserveLocation, anchor.reserveLength}};
  for (const auto& range : ranges) {
    // The length is in bytes and comes from the disc, so the cap keeps a damaged one from causing
    // an endless read.
    const u64 count = std::min<u64>(BlocksFor(range.length), kMaxSequenceSectors);
    // The test also stops the reserve sequence from being read once the main one gave both
    // descriptors. Until then an unreadable sector is skipped, and a later descriptor of a kind
    // already seen is parsed again.
    for (u64 s = 0; s < count && !(havePartition && haveVolume); ++s) {
      SetValue(0);
      sector = ReadSectorsNew(u64{range.location} + s, 1);
      if (!sector) continue;
      UdfTag tag;
      if (!ReadTag(Block(sector), &tag)) continue;
      if (tag.identifier == kTagPartition) {
        // The parse stands left of the || so that it runs even when a partition is known; a failed
        // one does not clear the flag.
        havePartition = ParsePartitionDescriptor(Block(sector), &partition) || havePartition;
      } else if (tag.identifier == kTagLogicalVolume) {
        // Parsed into a local first, so a bad descriptor cannot spoil a good one read earlier.
        UdfLogicalVolumeInfo candidate;
        if (ParseLogicalVolumeDescriptor(Block(sector), &candidate)) {
          volume = candidate;
          haveVolume = true;
        }
      }
    }
  }
  if (!havePartition || !haveVolume || volume.blockSize != kBlockBytes) return kResultSuccess;
  m_nPartitionStart = partition.start;
  m_nPartitionLength = partition.length;

  if (volume.isVirtual) {
    // The table's file entry is looked for in the last sector of the track: a start of 1000 and a
    // length of 500 give 1499. If that fails, the last sector of the partition is tried.
    const bool read = trackLength > 0 &&
                      ReadVat(static_cast<u64>(trackStart + trackLength - 1), volume.identifier);
    if (!read && m_nPartitionLength > 0) {
      ReadVat(u64{m_nPartitionStart} + m_nPartitionLength - 1, volume.identifier);
    }
  }

  // The file set descriptor: at its block, or a little later on a volume whose
  // blocks were laid down shifted. On a virtual volume its block is a virtual one.
  u64 base = m_nPartitionStart;
  const u64 fileSetBlock = volume.fileSetBlock;
  // Detects the shifted layout: the file set would lie before the main sequence although that
  // sequence starts inside the partition's range. With partition start 257, main sequence at 300
  // and file set block 10, 267 is below 300, so the search starts at 300 + 10 = 310.
  if (anchor.mainLocation > m_nPartitionStart &&
      m_nPartitionStart + fileSetBlock < anchor.mainLocation) {
    base = anchor.mainLocation;
  }
  const u64 first = m_Vat.empty() ? base + fileSetBlock : MapBlock(volume.fileSetBlock);
  UdfFileSetInfo fileSet;
  u32 distance = 0;
  bool found = false;
  for (; distance < kFileSetSearchSectors; ++distance) {
    SetValue(0);
    sector = ReadSectorsNew(first + distance, 1);
    if (!sector) return kResultSuccess;
    if (ParseFileSetDescriptor(Block(sector), &fileSet)) {
      found = true;
      break;
    }
  }
  if (!found) {
    m_Vat.clear();
    return kResultSuccess;
  }
  // Turns the place found into a shift for all blocks. In the example above, a file set met at 312
  // gives distance 2 plus 300 - 257, a bias of 45, and 45 + 257 + 10 is 312 again. With a virtual
  // table the bias is 0, as the table places the blocks.
  m_nSectorBias = m_Vat.empty() ? distance + static_cast<u32>(base - m_nPartitionStart) : 0;

  FileNode* root = m_Table.GetAt(0);
  if (root) {
    const std::string name = CutUtf8(volume.name + "(UDF)", kRootNameCapacity);
    std::memcpy(root->name, name.c_str(), name.size() + 1);
    const u64 rootSector = MapBlock(fileSet.rootBlock);
    // This only queues the root directory; the call after it does the listing. If the entry cannot
    // be read, the queue stays empty and nothing is listed.
    ReadFileEntry(rootSector, EntrySectors(fileSet.rootLength), root, 0);
    ListPendingDirectories();
  }
  m_Vat.clear();
  return kResultSuccess;
}

int KUdfFileSystem::ReadVat(u64 sector, const u8* lvIdentifier) {
  // Emptied first, so a failed read leaves no table from an earlier try.
  m_Vat.clear();
  const std::unique_ptr<u8[]> buffer = ReadSectorsNew(sector, 1);
  if (!buffer) return 0;
  UdfParsedEntry entry;
  if (!ParseFileEntry(Block(buffer), &entry)) return 0;
  if (entry.allocationType == kAdEmbedded) {
    return ParseVat(std::span<const u8>(entry.embedded, entry.embeddedBytes), entry.size,
                    entry.fileType, lvIdentifier, &m_Vat);
  }
  u64 bytes = 0;
  const std::unique_ptr<u8[]> table = ReadExtents(entry.extents, &bytes);
  if (!table) return 0;
  return ParseVat(std::span<const u8>(table.get(), bytes), entry.size, entry.fileType, lvIdentifier,
                  &m_Vat);
}

// Fills in the record's size and time and, for a directory, queues its contents. Returns 0 when
// the entry cannot be read, parsed or queued. A directory at kMaxDirectoryDepth keeps its size and
// time but is not listed.
int KUdfFileSystem::ReadFileEntry(u64 sector, u32 sectors, FileNode* record, int depth) {
  const std::unique_ptr<u8[]> buffer = ReadSectorsNew(sector, sectors);
  if (!buffer) return 0;
  UdfParsedEntry entry;
  if (!ParseFileEntry(std::span<const u8>(buffer.get(), u64{sectors} * kBlockBytes), &entry)) {
    return 0;
  }
  const bool directory = record->IsDirectory();
  // Only directories have their data read during this scan, so only their runs are shifted here.
  if (directory) {
    for (int i = 0; i < entry.extents.GetCount(); ++i)
      entry.extents.GetAt(i).start += m_nSectorBias;
  }
  record->size = static_cast<i64>(std::min<u64>(entry.size, INT64_MAX));
  record->timeOrStart = entry.modified;
  if (!directory) return 1;

  // Directories are listed from a queue, not by recursion, so that no depth of
  // nesting can exhaust the stack.
  if (depth >= kMaxDirectoryDepth) return 1;
  try {
    PendingDirectory pending;
    // The queue keeps the node's address, so nodes must stay in place while directories wait.
    pending.record = record;
    pending.feSector = sector;
    pending.size = entry.size;
    pending.depth = depth;
    if (entry.allocationType == kAdEmbedded) {
      pending.isEmbedded = true;
      // Copied, because the sector buffer is freed on return, before the queue is worked off.
      pending.embedded.assign(entry.embedded, entry.embedded + entry.EmbeddedFileBytes());
    } else {
      pending.extents = entry.extents;
    }
    m_Pending.push_back(std::move(pending));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

void KUdfFileSystem::ListPendingDirectories() {
  // A directory whose entry was listed once is not listed again, so a directory
  // that names one of its ancestors cannot make the walk go round.
  std::unordered_set<u64> listed;
  while (!m_Pending.empty()) {
    // Moved out before the pop, since ReadDirectory can add to m_Pending while this directory is
    // in use. Taking from the back lists the directory found last first.
    PendingDirectory directory = std::move(m_Pending.back());
    m_Pending.pop_back();
    try {
      // A second node for the same file entry stays in the table, but without children.
      if (!listed.insert(directory.feSector).second) continue;
    } catch (const std::bad_alloc&) {
      return;
    }
    SetValue(0);
    ReadDirectory(directory);
  }
}

int KUdfFileSystem::ReadDirectory(const PendingDirectory& directory) {
  if (directory.isEmbedded) {
    return ParseFids(directory.embedded.data(), directory.embedded.size(), directory.record,
                     directory.depth);
  }
  u64 bytes = 0;
  const std::unique_ptr<u8[]> data = ReadDirectoryExtents(directory.extents, &bytes);
  if (!data) return 0;
  // The smaller value counts: the runs may hold more than the directory's size, or fewer bytes may
  // have been read.
  return ParseFids(data.get(), std::min(directory.size, bytes), directory.record, directory.depth);
}

// Stops at the first descriptor that does not parse and keeps the records made before it, still
// returning 1.
int KUdfFileSystem::ParseFids(const u8* data, u64 length, const FileNode* parent, int depth) {
  u64 offset = 0;
  UdfFid fid;
  std::string name;
  while (offset < length && ParseFid(std::span<const u8>(data + offset, length - offset), &fid)) {
    // Advanced before the tests below, so that each continue moves on to the next descriptor.
    offset += fid.length;
    if (fid.IsDeleted() || fid.IsParent()) continue;
    const u64 feSector = MapBlock(fid.icbBlock);
    // The id is the sector plus 4096 and must not wrap into the ids of the root,
    // "Lost Files" or other entries.
    if (feSector > 0xFFFFFFFFull - kQuickScanIdOffset) continue;
    fid.DecodeName(&name);
    const u32 sectors = EntrySectors(fid.icbLength);
    // The largest sector let through, 0xFFFFEFFF, gets the id 0xFFFFFFFF.
    FileNode* record =
        MakeRecord(name, static_cast<u32>(feSector) + kQuickScanIdOffset, parent->id, kEntryFlags,
                   kNodeStatusExisting, fid.IsDirectory() ? kNodeAttrDirectory : 0);
    if (!record) continue;
    SetRecordEntry(record, static_cast<u32>(feSector), sectors);
    // The result is ignored on purpose of the listing: a name whose entry cannot be read keeps its
    // record. Subdirectories are only queued here, so this does not recurse.
    ReadFileEntry(feSector, sectors, record, depth + 1);
  }
  return 1;
}
