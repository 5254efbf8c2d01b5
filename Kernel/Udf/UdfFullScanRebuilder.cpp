#include "Kernel/Udf/UdfFullScanRebuilder.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/Udf/UdfConstants.h"
#include "Kernel/Udf/UdfCurrentEntry.h"
#include "Kernel/Udf/UdfFid.h"
#include "Kernel/Udf/UdfFileEntry.h"
#include "Kernel/Udf/UdfNodes.h"
#include "Kernel/Udf/UdfSectorReader.h"

namespace udf {

namespace {

// format takes one %d.
std::string Numbered(const char* format, u32 number) {
  char text[64];
  std::snprintf(text, sizeof(text), format, static_cast<int>(number));
  return text;
}

}  // namespace

UdfFullScanRebuilder::UdfFullScanRebuilder(UdfSectorReader* reader, KFileNodeTable* table, KProgressClient* progress,
                                           std::vector<UdfFoundEntry> entries, std::vector<UdfFidRun> runs,
                                           u32 votedStart)
    : m_pReader(reader),
      m_pTable(table),
      m_pProgress(progress),
      m_Entries(std::move(entries)),
      m_Runs(std::move(runs)),
      m_nVotedStart(votedStart) {}

i64 UdfFullScanRebuilder::DataSortKey(const UdfFoundEntry& entry) const {
  if (entry.embeddedDir) return i64{entry.ownSector} - m_nVotedStart;
  return entry.dataStart;
}

i64 UdfFullScanRebuilder::DataSector(const UdfFoundEntry& entry) const {
  return DataSortKey(entry) + m_nVotedStart;
}

u32 UdfFullScanRebuilder::RangeId(u32 base, u32 block) {
  return base + (block < kRootIdStep ? block : block % kRootIdStep);
}

bool UdfFullScanRebuilder::Order() {
  const u32 count = static_cast<u32>(m_Entries.size());
  try {
    m_ByOwnSector.resize(count);
    m_ByDataStart.resize(count);
  } catch (const std::bad_alloc&) {
    return false;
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
  return m_DirectoryExtents.Build(m_Entries, m_nVotedStart);
}

void UdfFullScanRebuilder::Rebuild(u32 partitionStart) {
  m_nPartitionStart = partitionStart;
  ReadScanVat();
  std::vector<u32> rootPositions;
  if (!FindRoots(&rootPositions) || !OrderByTagLocation()) return;
  u32 rootsMet = 0;
  m_pReader->ResetDirectoryBudget();
  ReadDirectories(rootPositions, &rootsMet);
  ListLostEntries(rootsMet);
}

bool UdfFullScanRebuilder::OrderByTagLocation() {
  try {
    m_ByTagLocation = m_ByDataStart;
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::stable_sort(m_ByTagLocation.begin(), m_ByTagLocation.end(), [this](u32 a, u32 b) {
    return m_Entries[a].tagLocation < m_Entries[b].tagLocation;
  });
  return true;
}

template <typename PassOver>
UdfFoundEntry* UdfFullScanRebuilder::SeekRunEntry(const UdfFidRun& run, u32* j, PassOver passOver) {
  const u32 count = static_cast<u32>(m_Entries.size());
  while (*j < count) {
    UdfFoundEntry& entry = m_Entries[m_ByDataStart[*j]];
    if (entry.embeddedFile) {
      ++*j;
      continue;
    }
    const i64 dataSector = DataSector(entry);
    if (dataSector == i64{run.sector} && entry.embeddedDir == static_cast<i32>(run.embedded)) {
      return &entry;
    }
    if (dataSector > i64{run.sector}) return nullptr;
    passOver(entry);
    ++*j;
  }
  return nullptr;
}

bool UdfFullScanRebuilder::FindRoots(std::vector<u32>* rootPositions) {
  const u32 count = static_cast<u32>(m_Entries.size());
  m_nRootCount = 0;
  u32 j = 0;
  try {
    for (const UdfFidRun& run : m_Runs) {
      // Only a directory's first descriptor names its parent.
      if (run.continued) continue;
      UdfFoundEntry* entry = SeekRunEntry(run, &j, [](UdfFoundEntry&) {});
      // A directory whose parent entry names the directory itself.
      if (entry && entry->tagLocation == run.icbBlock && m_nRootCount < kMaxRoots &&
          !MakeRootRecord(entry, rootPositions)) {
        return false;
      }
    }
    rootPositions->push_back(count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool UdfFullScanRebuilder::MakeRootRecord(UdfFoundEntry* entry, std::vector<u32>* rootPositions) {
  const u32 number = m_nRootCount + 1;
  FileNode* record = MakeUdfRecord(m_pTable, Numbered("$Root%d", number),
                                   RangeId(number * kRootIdStep, entry->tagLocation), kRootNodeId,
                                   kNodeFlagsSpecialFolder, kNodeStatusExisting, kNodeAttrDirectory);
  if (!record) return false;
  entry->rootNumber = number;
  m_nRootCount = number;
  rootPositions->push_back(entry->ownPosition);
  return true;
}

void UdfFullScanRebuilder::ChooseRange(u32 root, const std::vector<u32>& rootPositions, u32* base,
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

void UdfFullScanRebuilder::ReadDirectories(const std::vector<u32>& rootPositions, u32* rootsMet) {
  u32 j = 0;
  u32 root = 0;
  u32 base = 0;
  u32 lo = 0;
  u32 hi = 0;
  for (const UdfFidRun& run : m_Runs) {
    m_pProgress->SetValue(0);
    UdfFoundEntry* entry = run.continued ? nullptr : SeekRunEntry(run, &j, [&](UdfFoundEntry& passed) {
      // An embedded directory the walk passes over is still read, in the range of
      // the root the walk is in.
      if (passed.embeddedDir && !passed.used) {
        ChooseRange(root, rootPositions, &base, &lo, &hi);
        ReadEmbeddedDir(&passed, base, lo, hi);
      }
    });
    if (!entry) {
      // The run lies inside a directory whose first sector no run opened.
      UdfFoundEntry* holder = FindHoldingDirectory(run);
      if (!holder) continue;
      ChooseRange(root, rootPositions, &base, &lo, &hi);
      ReadRecoveredDir(holder, base, lo, hi);
      continue;
    }
    if (entry->rootNumber != 0) root = entry->rootNumber;
    ChooseRange(root, rootPositions, &base, &lo, &hi);
    if (entry->embeddedDir) {
      ReadEmbeddedDir(entry, base, lo, hi);
    } else {
      ReadRecoveredDir(entry, base, lo, hi);
    }
  }
  *rootsMet = root;
}

void UdfFullScanRebuilder::ListLostEntries(u32 rootsMet) {
  MarkOlderSessionTables();
  // Above every range a directory's records may take, so a lost entry's id never
  // meets the root, "Lost Files" or a named record.
  const u32 base = (std::max<u32>(std::max(rootsMet, m_nRootCount), 1) + 1) * kRootIdStep;
  u32 number = 0;
  for (u32 k : m_ByDataStart) {
    const UdfFoundEntry& entry = m_Entries[k];
    if (entry.used || HoldsStructure(k)) continue;
    ++number;
    FileNode* record = MakeUdfRecord(m_pTable, Numbered("UDF_Recovered_File%d", number),
                                     RangeId(base, entry.tagLocation), kLostFilesNodeId, kNodeFlagsDiscEntry,
                                     kNodeStatusExisting, 0);
    if (!record) continue;
    record->size = static_cast<i64>(std::min<u64>(entry.size, INT64_MAX));
    record->timeOrStart = entry.modified;
    SetRecordEntry(record, entry.ownSector, 1);
  }
}

// A directory nobody read is at most an empty folder, which the tree would drop; its
// descriptors written out as a file would mean nothing to the user, and nor would a
// table that maps the virtual blocks, of any session.
bool UdfFullScanRebuilder::HoldsStructure(u32 k) const {
  const UdfFoundEntry& entry = m_Entries[k];
  return entry.IsDirectory() || entry.fileType == kFileTypeVat20 || entry.allocationTable;
}

// Of the directories whose extents hold the run's sector, the most current version
// whose first sector lies at or before it (one that starts later is read at its own
// first sector, when a run opens it); none when one of them was read already, for
// then the sector's descriptors are listed.
UdfFoundEntry* UdfFullScanRebuilder::FindHoldingDirectory(const UdfFidRun& run) {
  UdfFoundEntry* holder = nullptr;
  bool read = false;
  m_DirectoryExtents.ForEachHolder(run.sector, [&](u32 k) {
    UdfFoundEntry& entry = m_Entries[k];
    if (entry.used) read = true;
    if (entry.used || DataSector(entry) > i64{run.sector}) return;
    if (!holder || IsMoreCurrentEntry(entry, *holder)) holder = &entry;
  });
  return read ? nullptr : holder;
}

void UdfFullScanRebuilder::ReadEmbeddedDir(UdfFoundEntry* entry, u32 base, u32 lo, u32 hi) {
  entry->used = 1;
  const std::unique_ptr<u8[]> sector = m_pReader->ReadSectors(entry->ownSector, 1);
  if (!sector) return;
  UdfParsedEntry parsed;
  if (!ParseFileEntry(std::span<const u8>(sector.get(), kBlockBytes), 0, &parsed)) return;
  if (!parsed.extents.IsEmpty() || parsed.allocationType != kAdEmbedded) return;
  ParseFidsRecovered(parsed.embedded, parsed.EmbeddedFileBytes(), RangeId(base, entry->tagLocation),
                     base, lo, hi);
}

// The entry's runs hold logical blocks and lie where the voted start puts them, as the
// run of descriptors that led here shows: it was met at the first run's start, or
// inside one of the runs.
void UdfFullScanRebuilder::ReadRecoveredDir(UdfFoundEntry* entry, u32 base, u32 lo, u32 hi) {
  entry->used = 1;
  if (entry->extents.IsEmpty()) return;
  KExtentList moved;
  for (const SectorExtent& extent : entry->extents) {
    if (!moved.Add(SectorExtent{extent.start + m_nVotedStart, extent.count, extent.recorded})) return;
  }
  u64 bytes = 0;
  const std::unique_ptr<u8[]> data = m_pReader->ReadDirectoryExtents(moved, &bytes);
  if (!data) return;
  ParseFidsRecovered(data.get(), std::min(entry->size, bytes), RangeId(base, entry->tagLocation),
                     base, lo, hi);
}

void UdfFullScanRebuilder::ParseFidsRecovered(const u8* data, u64 length, u32 parent, u32 base, u32 lo,
                                        u32 hi) {
  std::string name;
  ForEachFid(data, length, [&](const UdfFid& fid) {
    fid.DecodeName(&name);
    FileNode* record = MakeUdfRecord(m_pTable, name, RangeId(base, fid.icbBlock), parent, kNodeFlagsDiscEntry,
                                     kNodeStatusExisting, fid.IsDirectory() ? kNodeAttrDirectory : 0);
    if (!record) return;
    SetRecordEntry(record, 0, EntrySectors(fid.icbLength));
    if (fid.IsDirectory()) return;
    const int picked = MatchFoundEntry(fid.icbBlock, lo, hi);
    if (picked < 0) return;
    const UdfFoundEntry& entry = m_Entries[static_cast<size_t>(picked)];
    record->size = static_cast<i64>(std::min<u64>(entry.size, INT64_MAX));
    record->timeOrStart = entry.modified;
    record->SetReaderU32(kReaderFeSector, entry.ownSector);
  });
}

int UdfFullScanRebuilder::MatchFoundEntry(u32 block, u32 lo, u32 hi) {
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

}  // namespace udf
