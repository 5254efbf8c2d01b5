#include "Kernel/Iso/IsoHierarchyRebuilder.h"

#include <algorithm>
#include <cstdio>

#include "Kernel/Base/AllZeros.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoDirectorySieve.h"
#include "Kernel/Iso/IsoNames.h"
#include "Kernel/Iso/IsoRecords.h"
#include "Kernel/Iso/IsoSectionJoiner.h"
#include "Kernel/Iso/IsoWalkBounds.h"
#include "Kernel/Volume/VolumeIO.h"

namespace {

IsoEntry EntryOfRecord(const IsoDirectoryRecord& record, u32 directory) {
  IsoEntry entry;
  entry.name = IsoFullScanName(record.identifier);
  entry.id = record.extent;
  entry.parentId = directory;
  entry.isDirectory = record.IsDirectory();
  entry.hasData = true;
  entry.dataLength = record.dataLength;
  entry.extent = record.extent;
  entry.fileTime = IsoDateToFileTime(record.date);
  return entry;
}

// A root made from the volume descriptor's record, for a root whose own entries are lost.
IsoEntry EntryOfDescribedRoot(const IsoDirectoryExtent& root) {
  IsoEntry entry;
  entry.id = root.sector;
  entry.parentId = 0;
  entry.isDirectory = true;
  entry.hasData = true;
  entry.dataLength = root.size;
  entry.extent = root.sector;
  return entry;
}

}  // namespace

KIsoHierarchyRebuilder::KIsoHierarchyRebuilder(IVolumeIO* volume, u64 mediumSectors, IIsoEntrySink* sink)
    : m_pVolume(volume), m_nMediumSectors(mediumSectors), m_pSink(sink) {}

void KIsoHierarchyRebuilder::Rebuild(const std::vector<IsoDirectoryExtent>& hits,
                                     const std::vector<IsoDirectoryExtent>& describedRoots) {
  u8 sector[iso::kSectorSize];
  m_RootCandidates.clear();
  m_NamedDirectories.clear();
  m_DirectoryStarts.clear();
  m_ReadDirectories.clear();
  m_DescribedRoots.clear();
  m_RecordsNamingRoots.clear();
  m_NamedChildren.clear();
  for (const IsoDirectoryExtent& hit : hits) m_DirectoryStarts.insert(hit.sector);
  for (const IsoDirectoryExtent& root : describedRoots) m_DescribedRoots.insert(root.sector);
  // A sector met twice (a pass repeated over the same area) is one directory.
  for (const IsoDirectoryExtent& hit : hits) {
    if (m_ReadDirectories.insert(hit.sector).second) RebuildDirectory(hit, Found::kBySieve, sector);
  }
  m_nByRecordSectorBudget = IsoDirectorySectorBudget(m_nMediumSectors);
  RebuildDescribedRoots(describedRoots, sector);
  RebuildNamedChildren(sector);
  MakeRoots();
}

void KIsoHierarchyRebuilder::RebuildDescribedRoots(const std::vector<IsoDirectoryExtent>& describedRoots,
                                                   u8* buffer) {
  for (const IsoDirectoryExtent& root : describedRoots) {
    if (m_nByRecordSectorBudget == 0) break;
    if (!m_ReadDirectories.insert(root.sector).second) continue;
    const size_t candidates = m_RootCandidates.size();
    if (!RebuildDirectory(root, Found::kByRecord, buffer)) continue;
    // A readable first sector made the root from its parent entry; a lost one leaves
    // the root to be made from the descriptor's record.
    const bool made = std::any_of(m_RootCandidates.begin() + static_cast<std::ptrdiff_t>(candidates),
                                  m_RootCandidates.end(), [&](const IsoEntry& e) { return e.id == root.sector; });
    if (!made) KeepRootCandidate(EntryOfDescribedRoot(root));
  }
}

void KIsoHierarchyRebuilder::RebuildNamedChildren(u8* buffer) {
  // The queue grows while it is walked: a child read so may name children of its own.
  for (size_t next = 0; next < m_NamedChildren.size() && m_nByRecordSectorBudget > 0; ++next) {
    const IsoDirectoryExtent child = m_NamedChildren[next];
    if (m_ReadDirectories.insert(child.sector).second) RebuildDirectory(child, Found::kByRecord, buffer);
  }
}

bool KIsoHierarchyRebuilder::RebuildDirectory(const IsoDirectoryExtent& directory, Found found, u8* buffer) {
  const u64 sectors = IsoDirectorySectors(directory.size);
  const std::span<const u8> sector(buffer, iso::kSectorSize);
  const bool byRecord = found == Found::kByRecord;
  KIsoSectionJoiner files([&](const IsoEntry& file) { AddEntryOfRecord(directory, file); });
  for (u64 s = 0; s < sectors; ++s) {
    const u64 number = static_cast<u64>(directory.sector) + s;
    if (m_nMediumSectors != 0 && number >= m_nMediumSectors) break;
    // A directory whose length runs into the first sector of another has a wrong length.
    if (s > 0 && m_DirectoryStarts.count(static_cast<u32>(number))) break;
    if (byRecord) {
      if (s > 0 && m_NamedDirectories.count(static_cast<u32>(number))) break;
      if (m_nByRecordSectorBudget == 0) break;
      --m_nByRecordSectorBudget;
    }
    // An unreadable sector loses only the entries recorded in it.
    if (m_pVolume->ReadSectors(number, buffer, 1) != 0) {
      files.Interrupt();
      continue;
    }
    // A record of an old session may name an extent that now holds other data: a
    // directory's first sector must open with its own entry (whatever its date says),
    // unless it reads as zeros, as a drive's unreadable sector does.
    IsoDirectoryRecord own;
    if (byRecord && s == 0 && !IsAllZeros(sector) && !IsoOpensOwnDirectory(sector, number, &own)) return false;
    ListRecords(directory, sector, s == 0, &files);
  }
  files.Finish();
  return true;
}

void KIsoHierarchyRebuilder::ListRecords(const IsoDirectoryExtent& directory, std::span<const u8> sector,
                                         bool firstSector, KIsoSectionJoiner* files) {
  // The directory's own entry and its parent entry open the first sector; a parent
  // entry that points back at the directory marks the root of a hierarchy.
  i64 dot = -1;
  i64 dotdot = -2;
  u32 firstLength = 0;
  u32 offset = 0;
  for (;;) {
    IsoDirectoryRecord record;
    const auto parsed = IsoDirectoryRecord::Parse(sector, offset, &record);
    // A directory's sectors all hold records: one without any (a drive gives zeros
    // for a sector it cannot read) has lost them.
    if (parsed == IsoDirectoryRecord::kBroken || (parsed == IsoDirectoryRecord::kEnd && offset == 0)) {
      files->Interrupt();
      break;
    }
    if (parsed == IsoDirectoryRecord::kEnd) break;
    const u32 at = offset;
    offset += record.length;
    if (at == 0) firstLength = record.length;
    if (parsed == IsoDirectoryRecord::kBadRecord) {
      files->Interrupt();
      continue;
    }

    bool ownEntry = false;
    bool parentEntry = false;
    if (firstSector && at == 0) {
      dot = record.extent;
      ownEntry = true;
    } else if (firstSector && at == firstLength) {
      dotdot = record.extent;
      parentEntry = true;
    }

    IsoEntry entry = EntryOfRecord(record, directory.sector);
    if (dot == dotdot) {
      dot = -1;
      entry.parentId = 0;
      entry.isDirectory = true;
      files->Interrupt();
      KeepRootCandidate(entry);
      continue;
    }
    if (ownEntry || parentEntry) {
      files->Interrupt();
      continue;
    }
    dot = -1;
    if (entry.isDirectory) {
      files->Interrupt();
      AddEntryOfRecord(directory, entry);
    } else {
      files->AddFile(record, entry, IsoEntryFitsMedium(entry, m_nMediumSectors));
    }
  }
}

void KIsoHierarchyRebuilder::AddEntryOfRecord(const IsoDirectoryExtent& directory, const IsoEntry& entry) {
  if (!IsoEntryFitsMedium(entry, m_nMediumSectors)) return;
  if (entry.isDirectory && entry.id != directory.sector) {
    m_NamedDirectories.insert(entry.id);
    if (!m_DirectoryStarts.count(entry.id) && m_NamedChildren.size() < iso::kMaxDirectoryHits)
      m_NamedChildren.push_back({entry.extent, entry.dataLength});
    // Whether the root it names stays a root is known only when every directory is read.
    if (m_DescribedRoots.count(entry.id) && m_RecordsNamingRoots.size() < iso::kMaxDirectoryHits) {
      m_RecordsNamingRoots.push_back(entry);
      return;
    }
  }
  m_pSink->AddEntry(entry);
}

void KIsoHierarchyRebuilder::KeepRootCandidate(const IsoEntry& root) {
  if (IsoEntryFitsMedium(root, m_nMediumSectors) && m_RootCandidates.size() < iso::kMaxDirectoryHits)
    m_RootCandidates.push_back(root);
}

void KIsoHierarchyRebuilder::MakeRoots() {
  // Some writers point every Joliet parent entry back at its own directory; such a
  // directory is named by an entry of its real parent, so it is no root. A root a
  // volume descriptor names is one whatever names it: a record that names it as a
  // child would show the root's entries a second time, under that record's name.
  std::unordered_set<u32> made;
  for (IsoEntry& root : m_RootCandidates) {
    if (m_NamedDirectories.count(root.id) && !m_DescribedRoots.count(root.id)) continue;
    char name[32];
    std::snprintf(name, sizeof(name), "$Root%d", ++m_nRootCounter);
    root.name = name;
    m_pSink->AddEntry(root);
    made.insert(root.id);
  }
  for (const IsoEntry& entry : m_RecordsNamingRoots) {
    if (!made.count(entry.id)) m_pSink->AddEntry(entry);
  }
}
