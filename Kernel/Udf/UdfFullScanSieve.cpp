#include "Kernel/Udf/UdfFullScanSieve.h"

#include <algorithm>
#include <new>

#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfCurrentEntry.h"
#include "Kernel/Udf/UdfFid.h"
#include "Kernel/Udf/UdfFileEntry.h"
#include "Kernel/Udf/UdfTag.h"

namespace udf {

namespace {

// Whether another sound descriptor follows the one of fidLength bytes that bytes
// start with.
bool HasFollower(std::span<const u8> bytes, u32 fidLength) {
  UdfFid follower;
  return fidLength >= 1 && fidLength < bytes.size() && ParseFid(bytes.subspan(fidLength), &follower);
}

// Where the entry's data begins on the disc: its first run that holds recorded data,
// for a hole's address means nothing. None for a file wholly unrecorded.
u32 FirstRecordedBlock(const KExtentList& extents) {
  for (const SectorExtent& extent : extents) {
    if (extent.recorded) return static_cast<u32>(extent.start);
  }
  return kNoDataStart;
}

}  // namespace

void UdfFullScanSieve::Clear() {
  m_Runs.clear();
  m_Runs.shrink_to_fit();
  m_Entries.clear();
  m_Entries.shrink_to_fit();
  m_Votes.Clear();
  m_nPdStart = 0;
}

void UdfFullScanSieve::SieveSector(ScanStats* stats, u32 sector, std::span<const u8> bytes) {
  const std::span<const u8> block = bytes.first(std::min<size_t>(bytes.size(), kBlockBytes));
  if (IsFileEntrySane(block)) {
    AcceptFileEntry(stats, sector, block);
    return;
  }
  UdfFid fid;
  if (ParseFid(bytes, &fid)) {
    AcceptFid(sector, bytes, fid.length, fid.tagLocation, fid.icbBlock);
    return;
  }
  if (m_nPdStart == 0 && IsSoundDescriptor(block, kTagPartition) && block.size() >= kPartitionStart + 4) {
    m_nPdStart = ReadLe32(block.data() + kPartitionStart);
    return;
  }
  AcceptContinuedRun(sector, bytes);
}

void UdfFullScanSieve::AcceptFid(u32 sector, std::span<const u8> bytes, u32 fidLength, u32 tagLocation,
                                 u32 icbBlock) {
  const bool hasFollower = HasFollower(bytes, fidLength);
  // A descriptor lies at its tag location within the partition, so the sector minus
  // that location is where the partition starts; one whose location lies beyond its
  // sector cannot say.
  if (tagLocation <= sector) m_Votes.Vote(sector - tagLocation);
  if (!hasFollower) return;
  try {
    m_Runs.push_back(UdfFidRun{sector, icbBlock, 0});
  } catch (const std::bad_alloc&) {
  }
}

// A directory's descriptors run on from sector to sector, so a sector inside one may
// open with the tail of a descriptor. The first descriptor that starts further on and
// has a follower marks the sector as one of a directory, which the rebuild finds by
// the extent that holds the sector.
void UdfFullScanSieve::AcceptContinuedRun(u32 sector, std::span<const u8> bytes) {
  const size_t end = std::min<size_t>(bytes.size(), kBlockBytes);
  UdfFid fid;
  for (size_t at = kFidAlignment; at + kTagBytes <= end; at += kFidAlignment) {
    // The tag identifier's two bytes are tested before anything is parsed.
    if (bytes[at] != (kTagFileIdentifier & 0xFF) || bytes[at + 1] != (kTagFileIdentifier >> 8)) continue;
    const std::span<const u8> rest = bytes.subspan(at);
    if (!ParseFid(rest, &fid) || !HasFollower(rest, fid.length)) continue;
    try {
      m_Runs.push_back(UdfFidRun{sector, fid.icbBlock, 0, 1});
    } catch (const std::bad_alloc&) {
    }
    return;
  }
}

void UdfFullScanSieve::AcceptFileEntry(ScanStats* stats, u32 sector, std::span<const u8> bytes) {
  // During the scan the partition start is 0: runs hold logical blocks.
  UdfParsedEntry parsed;
  if (!ParseFileEntry(bytes, 0, &parsed)) return;
  UdfFoundEntry entry;
  entry.tagLocation = parsed.tagLocation;
  entry.ownSector = sector;
  entry.modified = parsed.modified;
  entry.size = parsed.size;
  entry.uniqueId = FileEntryUniqueId(bytes);
  entry.fileType = parsed.fileType;
  if (!parsed.extents.IsEmpty()) {
    entry.dataStart = FirstRecordedBlock(parsed.extents);
  } else if (parsed.allocationType == kAdEmbedded) {
    entry.dataStart = sector;
    UdfFid fid;
    const std::span<const u8> data(parsed.embedded, parsed.EmbeddedFileBytes());
    if (ParseFid(data, &fid)) {
      // A directory that holds nothing but its parent entry is dropped.
      if (parsed.size <= fid.length) return;
      entry.embeddedDir = 1;
      try {
        m_Runs.push_back(UdfFidRun{sector, fid.icbBlock, 1});
      } catch (const std::bad_alloc&) {
        return;
      }
    } else {
      entry.embeddedFile = 1;
    }
  }
  try {
    entry.extents = std::move(parsed.extents);
    m_Entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    return;
  }
  if (stats) ++stats->counts[kStatUdfEntries];
}

}  // namespace udf
