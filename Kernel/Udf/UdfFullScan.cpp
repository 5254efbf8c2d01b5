// The Full Scan: the sieve that keeps file entries, identifier-descriptor sectors
// and partition descriptors of every sector of the medium, and the rebuild that
// matches them into directory trees.
//
// The rebuild is one sort of each list and two merged walks of the runs (ordered by
// sector) against the entries (ordered by where their data is expected); a named
// file finds its entry by binary search in the entries ordered by tag location.

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <numeric>

#include "Kernel/Base/Result.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfCurrentEntry.h"
#include "Kernel/Udf/UdfFid.h"
#include "Kernel/Udf/UdfTag.h"

using namespace kernel;
using namespace udf;

namespace {

constexpr char kFullScanRootName[] = "UDF file system";

// format takes one %d.
std::string Numbered(const char* format, u32 number) {
  char text[64];
  std::snprintf(text, sizeof(text), format, static_cast<int>(number));
  return text;
}

}  // namespace

int KUdfFileSystem::Begin_ScanFS() {
  ResetVolumeState();
  m_Votes.Clear();
  m_nVotedStart = 0;
  m_nPdStart = 0;
  m_nPartitionStart = 0;
  m_nFullScan = 1;
  ClearFullScanLists();
  return kResultSuccess;
}

void KUdfFileSystem::ClearFullScanLists() {
  m_Runs.clear();
  m_Runs.shrink_to_fit();
  m_Entries.clear();
  m_Entries.shrink_to_fit();
  m_ByTagLocation.clear();
  m_ByTagLocation.shrink_to_fit();
  m_ByOwnSector.clear();
  m_ByOwnSector.shrink_to_fit();
  m_ByDataStart.clear();
  m_ByDataStart.shrink_to_fit();
  m_ScanVat.clear();
  m_ScanVat.shrink_to_fit();
  m_nRootCount = 0;
}

int KUdfFileSystem::ScanSectors(ScanStats* stats, u64 firstSector, const u8* data,
                                u32 sectorCount) {
  if (!data) return kResultSuccess;
  const u64 sectorBytes = m_nBytesPerSector;
  const u64 total = u64{sectorCount} * sectorBytes;
  for (u32 i = 0; i < sectorCount; ++i) {
    const u64 offset = u64{i} * sectorBytes;
    // Everything from this sector to the end of the chunk: a descriptor that starts
    // here may be followed by another that starts further on.
    SieveSector(stats, static_cast<u32>(firstSector + i),
                std::span<const u8>(data + offset, total - offset));
  }
  return kResultSuccess;
}

void KUdfFileSystem::SieveSector(ScanStats* stats, u32 sector, std::span<const u8> bytes) {
  const std::span<const u8> block = bytes.first(std::min<size_t>(bytes.size(), kBlockBytes));
  if (IsFileEntrySane(block)) {
    AcceptFileEntry(stats, sector, block);
    return;
  }
  UdfFid fid;
  if (ParseFid(bytes, &fid)) {
    UdfFid follower;
    const bool hasFollower = fid.length >= 1 && fid.length < bytes.size() &&
                             ParseFid(bytes.subspan(fid.length), &follower);
    // A descriptor lies at its tag location within the partition, so the sector
    // minus that location is where the partition starts; one whose location lies
    // beyond its sector cannot say.
    if (fid.tagLocation <= sector) m_Votes.Vote(sector - fid.tagLocation);
    if (hasFollower) {
      try {
        m_Runs.push_back(UdfFidRun{sector, fid.icbBlock, 0});
      } catch (const std::bad_alloc&) {
      }
    }
    return;
  }
  if (m_nPdStart == 0 && IsSoundDescriptor(block, kTagPartition) &&
      block.size() >= kPartitionStart + 4) {
    m_nPdStart = ReadLe32(block.data() + kPartitionStart);
  }
}

void KUdfFileSystem::AcceptFileEntry(ScanStats* stats, u32 sector, std::span<const u8> bytes) {
  // During the scan the partition start is 0: runs hold logical blocks.
  UdfParsedEntry parsed;
  if (!udf::ParseFileEntry(bytes, 0, &parsed)) return;
  UdfFoundEntry entry;
  entry.tagLocation = parsed.tagLocation;
  entry.ownSector = sector;
  entry.modified = parsed.modified;
  entry.size = parsed.size;
  entry.uniqueId = FileEntryUniqueId(bytes);
  entry.fileType = parsed.fileType;
  if (!parsed.extents.IsEmpty()) {
    entry.dataStart = static_cast<u32>(parsed.extents.GetAt(0).start);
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

i64 KUdfFileSystem::DataSortKey(const UdfFoundEntry& entry) const {
  if (entry.embeddedDir) return i64{entry.ownSector} - m_nVotedStart;
  return entry.dataStart;
}

i64 KUdfFileSystem::DataSector(const UdfFoundEntry& entry) const {
  return DataSortKey(entry) + m_nVotedStart;
}

u32 KUdfFileSystem::RangeId(u32 base, u32 block) {
  return base + (block < kRootIdStep ? block : block % kRootIdStep);
}

int KUdfFileSystem::End_ScanFS() {
  m_nVotedStart = m_Votes.Winner();
  m_Votes.Clear();

  const u32 count = static_cast<u32>(m_Entries.size());
  try {
    m_ByOwnSector.resize(count);
    m_ByDataStart.resize(count);
  } catch (const std::bad_alloc&) {
    ClearFullScanLists();
    return kResultSuccess;
  }
  std::iota(m_ByOwnSector.begin(), m_ByOwnSector.end(), 0u);
  std::stable_sort(m_ByOwnSector.begin(), m_ByOwnSector.end(), [this](u32 a, u32 b) {
    return m_Entries[a].ownSector < m_Entries[b].ownSector;
  });
  for (u32 k = 0; k < count; ++k) m_Entries[m_ByOwnSector[k]].ownPosition = k;
  std::iota(m_ByDataStart.begin(), m_ByDataStart.end(), 0u);
  std::stable_sort(m_ByDataStart.begin(), m_ByDataStart.end(), [this](u32 a, u32 b) {
    return DataSortKey(m_Entries[a]) < DataSortKey(m_Entries[b]);
  });
  for (u32 k = 0; k < count; ++k) m_Entries[m_ByDataStart[k]].index = static_cast<i32>(k);
  std::stable_sort(m_Runs.begin(), m_Runs.end(),
                   [](const UdfFidRun& a, const UdfFidRun& b) { return a.sector < b.sector; });

  // Files open at partition start + block. Without a partition descriptor in the
  // whole scan the voted start is the best knowledge of where the partition lies.
  m_nPartitionStart = m_nPdStart != 0 ? m_nPdStart : m_nVotedStart;
  ReadScanVat();
  if (CreateRootRecords()) {
    FileNode* root = m_Table.GetAt(0);
    std::snprintf(root->name, kRootNameCapacity + 1, "%s", kFullScanRootName);
  }

  std::vector<u32> rootPositions;
  if (!FindRoots(&rootPositions)) {
    ClearFullScanLists();
    return kResultSuccess;
  }
  try {
    m_ByTagLocation = m_ByDataStart;
  } catch (const std::bad_alloc&) {
    ClearFullScanLists();
    return kResultSuccess;
  }
  std::stable_sort(m_ByTagLocation.begin(), m_ByTagLocation.end(), [this](u32 a, u32 b) {
    return m_Entries[a].tagLocation < m_Entries[b].tagLocation;
  });

  u32 rootsMet = 0;
  ResetDirectoryBudget();
  ReadDirectories(rootPositions, &rootsMet);
  ListLostEntries(rootsMet);
  ClearFullScanLists();
  return kResultSuccess;
}

bool KUdfFileSystem::FindRoots(std::vector<u32>* rootPositions) {
  const u32 count = static_cast<u32>(m_Entries.size());
  m_nRootCount = 0;
  u32 j = 0;
  try {
    for (const UdfFidRun& run : m_Runs) {
      while (j < count) {
        UdfFoundEntry& entry = m_Entries[m_ByDataStart[j]];
        if (entry.embeddedFile) {
          ++j;
          continue;
        }
        const i64 dataSector = DataSector(entry);
        if (dataSector == i64{run.sector} && entry.embeddedDir == static_cast<i32>(run.embedded)) {
          // A directory whose parent entry names the directory itself.
          if (entry.tagLocation == run.icbBlock && m_nRootCount < kMaxRoots) {
            const u32 number = m_nRootCount + 1;
            FileNode* record = MakeRecord(
                Numbered("$Root%d", number), RangeId(number * kRootIdStep, entry.tagLocation),
                kRootNodeId, kNodeFlagsSpecialFolder, kNodeStatusExisting, kNodeAttrDirectory);
            if (!record) return false;
            entry.rootNumber = number;
            m_nRootCount = number;
            rootPositions->push_back(entry.ownPosition);
          }
          break;
        }
        if (dataSector > i64{run.sector}) break;
        ++j;
      }
    }
    rootPositions->push_back(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void KUdfFileSystem::ChooseRange(u32 root, const std::vector<u32>& rootPositions, u32* base,
                                 u32* lo, u32* hi) const {
  if (root > 0 && m_nRootCount > 1) {
    *base = root * kRootIdStep;
    *lo = rootPositions[root - 1];
    *hi = rootPositions[root];
  } else {
    *base = kRootIdStep;
    *lo = 0;
    *hi = static_cast<u32>(m_Entries.size());
  }
}

void KUdfFileSystem::ReadDirectories(const std::vector<u32>& rootPositions, u32* rootsMet) {
  const u32 count = static_cast<u32>(m_Entries.size());
  u32 j = 0;
  u32 root = 0;
  u32 base = 0;
  u32 lo = 0;
  u32 hi = 0;
  for (const UdfFidRun& run : m_Runs) {
    SetValue(0);
    while (j < count) {
      UdfFoundEntry& entry = m_Entries[m_ByDataStart[j]];
      if (entry.embeddedFile) {
        ++j;
        continue;
      }
      const i64 dataSector = DataSector(entry);
      if (dataSector == i64{run.sector} && entry.embeddedDir == static_cast<i32>(run.embedded)) {
        if (entry.rootNumber != 0) root = entry.rootNumber;
        ChooseRange(root, rootPositions, &base, &lo, &hi);
        if (entry.embeddedDir) {
          ReadEmbeddedDir(&entry, base, lo, hi);
        } else {
          ReadRecoveredDir(&entry, run, base, lo, hi);
        }
        break;
      }
      if (dataSector > i64{run.sector}) break;
      // An embedded directory the walk passes over is still read, in the range of
      // the root the walk is in.
      if (entry.embeddedDir && !entry.used) {
        ChooseRange(root, rootPositions, &base, &lo, &hi);
        ReadEmbeddedDir(&entry, base, lo, hi);
      }
      ++j;
    }
  }
  *rootsMet = root;
}

void KUdfFileSystem::ListLostEntries(u32 rootsMet) {
  // Above every range a directory's records may take, so a lost entry's id never
  // meets the root, "Lost Files" or a named record.
  const u32 base = (std::max<u32>(std::max(rootsMet, m_nRootCount), 1) + 1) * kRootIdStep;
  u32 number = 0;
  for (u32 k : m_ByDataStart) {
    const UdfFoundEntry& entry = m_Entries[k];
    if (entry.used) continue;
    ++number;
    FileNode* record =
        MakeRecord(Numbered("UDF_Recovered_File%d", number), RangeId(base, entry.tagLocation),
                   kLostFilesNodeId, kNodeFlagsDiscEntry, kNodeStatusExisting, 0);
    if (!record) continue;
    record->size = static_cast<i64>(std::min<u64>(entry.size, INT64_MAX));
    record->timeOrStart = entry.modified;
    SetRecordEntry(record, entry.ownSector, 1);
  }
}

void KUdfFileSystem::ReadEmbeddedDir(UdfFoundEntry* entry, u32 base, u32 lo, u32 hi) {
  entry->used = 1;
  const std::unique_ptr<u8[]> sector = ReadSectorsNew(entry->ownSector, 1);
  if (!sector) return;
  UdfParsedEntry parsed;
  if (!udf::ParseFileEntry(std::span<const u8>(sector.get(), kBlockBytes), 0, &parsed)) return;
  if (!parsed.extents.IsEmpty() || parsed.allocationType != kAdEmbedded) return;
  ParseFidsRecovered(parsed.embedded, parsed.EmbeddedFileBytes(), RangeId(base, entry->tagLocation),
                     base, lo, hi);
}

void KUdfFileSystem::ReadRecoveredDir(UdfFoundEntry* entry, const UdfFidRun& run, u32 base, u32 lo,
                                      u32 hi) {
  entry->used = 1;
  if (entry->extents.IsEmpty()) return;
  // The first run begins where the descriptors were found; the others keep their
  // distances from it.
  const i64 shift = i64{run.sector} - static_cast<i64>(entry->extents.GetAt(0).start);
  KExtentList moved;
  for (const SectorExtent& extent : entry->extents) {
    const i64 start = static_cast<i64>(extent.start) + shift;
    if (start < 0) continue;
    if (!moved.Add(static_cast<u64>(start), extent.count)) return;
  }
  u64 bytes = 0;
  const std::unique_ptr<u8[]> data = ReadDirectoryExtents(moved, &bytes);
  if (!data) return;
  ParseFidsRecovered(data.get(), std::min(entry->size, bytes), RangeId(base, entry->tagLocation),
                     base, lo, hi);
}

void KUdfFileSystem::ParseFidsRecovered(const u8* data, u64 length, u32 parent, u32 base, u32 lo,
                                        u32 hi) {
  u64 offset = 0;
  UdfFid fid;
  std::string name;
  while (offset < length && ParseFid(std::span<const u8>(data + offset, length - offset), &fid)) {
    offset += fid.length;
    if (fid.IsDeleted() || fid.IsParent()) continue;
    fid.DecodeName(&name);
    FileNode* record = MakeRecord(name, RangeId(base, fid.icbBlock), parent, kNodeFlagsDiscEntry,
                                  kNodeStatusExisting, fid.IsDirectory() ? kNodeAttrDirectory : 0);
    if (!record) continue;
    SetRecordEntry(record, 0, EntrySectors(fid.icbLength));
    if (fid.IsDirectory()) continue;
    const int picked = MatchFoundEntry(fid.icbBlock, lo, hi);
    if (picked < 0) continue;
    const UdfFoundEntry& entry = m_Entries[static_cast<size_t>(picked)];
    record->size = static_cast<i64>(std::min<u64>(entry.size, INT64_MAX));
    record->timeOrStart = entry.modified;
    record->SetReaderU32(kReaderFeSector, entry.ownSector);
  }
}

int KUdfFileSystem::MatchFoundEntry(u32 block, u32 lo, u32 hi) {
  const auto first = std::lower_bound(
      m_ByTagLocation.begin(), m_ByTagLocation.end(), block,
      [this](u32 index, u32 value) { return m_Entries[index].tagLocation < value; });
  const auto last = std::upper_bound(
      first, m_ByTagLocation.end(), block,
      [this](u32 value, u32 index) { return value < m_Entries[index].tagLocation; });
  if (first == last) return -1;

  const u32 count = static_cast<u32>(m_Entries.size());
  auto pick = [this](u32 index) {
    m_Entries[index].used = 1;
    return static_cast<int>(index);
  };
  if (last - first == 1) return pick(*first);

  // The disc region from the current root's entry to just before the next root's.
  const u32 f = lo < count ? m_Entries[m_ByOwnSector[lo]].ownSector : 0xFFFFFFFFu;
  const u32 hiPosition = std::min(hi, count);
  const u32 g = hiPosition > 0 ? m_Entries[m_ByOwnSector[hiPosition - 1]].ownSector : 0;

  // Several entries of the block in the region: a rewritten file's versions. The
  // current one goes under the name; the others stay for "Lost Files".
  const u32* current = nullptr;
  for (auto it = first; it != last; ++it) {
    const UdfFoundEntry& entry = m_Entries[*it];
    if (entry.used || entry.ownSector < f || entry.ownSector > g) continue;
    if (!current || IsMoreCurrentEntry(entry, m_Entries[*current])) current = &*it;
  }
  if (current) return pick(*current);
  if (f > 0) {
    const u32* best = nullptr;
    for (auto it = first; it != last; ++it) {
      const UdfFoundEntry& entry = m_Entries[*it];
      if (entry.used || entry.ownSector >= f) continue;
      if (!best || entry.index > m_Entries[*best].index) best = &*it;
    }
    if (best) return pick(*best);
  }
  if (hi < count) {
    const u32* best = nullptr;
    for (auto it = first; it != last; ++it) {
      const UdfFoundEntry& entry = m_Entries[*it];
      if (entry.used || entry.ownSector < g) continue;
      if (!best || entry.index < m_Entries[*best].index) best = &*it;
    }
    if (best) return pick(*best);
  }
  return pick(*(last - 1));
}
