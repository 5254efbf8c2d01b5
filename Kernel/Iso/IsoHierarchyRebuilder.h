// The Full Scan's second half: every directory found is read once and every entry in
// it is made, so that the ISO9660 and the Joliet hierarchies (of every session) come
// back, each under a "$Root%d" of its own. A directory is found by the sieve (its
// first sector), by a volume descriptor's root record, or by its parent's record; one
// named in several of these ways is still read once.
#pragma once

#include <span>
#include <unordered_set>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Iso/IsoDirectoryExtent.h"
#include "Kernel/Iso/IsoEntry.h"

class IVolumeIO;
class KIsoSectionJoiner;

class KIsoHierarchyRebuilder {
 public:
  // mediumSectors bounds every read and extent (0 when the medium's size is unknown).
  KIsoHierarchyRebuilder(IVolumeIO* volume, u64 mediumSectors, IIsoEntrySink* sink);

  // Reads every hit's sectors and makes its entries. Entries are named by their
  // extent; each entry's parent is the first sector of the directory that holds it.
  // A directory whose parent entry points back at itself is the root of a hierarchy,
  // unless another directory names it as a child; the roots are made last, as
  // "$Root1", "$Root2", ... in the order their directories were found.
  // A child directory that no hit describes (its first sector unreadable, or its own
  // entry damaged) is read from the extent and length its parent's record gives, and
  // so are the children it names in turn; an unreadable sector loses only the entries
  // recorded in it. The roots the volume descriptors name (describedRoots) are read
  // the same way when no hit describes them: a root whose first sector is lost still
  // gives the entries of its other sectors, under a "$Root%d" of its own. A root a
  // volume descriptor names stays a root whatever record names it, and such a record
  // makes no entry.
  void Rebuild(const std::vector<IsoDirectoryExtent>& hits,
               const std::vector<IsoDirectoryExtent>& describedRoots = {});

 private:
  // How a directory came to be read: the sieve took its first sector, or a record
  // named it (its parent's record, or a volume descriptor's root record).
  enum class Found { kBySieve, kByRecord };

  void RebuildDescribedRoots(const std::vector<IsoDirectoryExtent>& describedRoots, u8* buffer);
  void RebuildNamedChildren(u8* buffer);
  // False when a directory found by a record turns out to hold other data.
  bool RebuildDirectory(const IsoDirectoryExtent& directory, Found found, u8* buffer);
  // The records of one sector of the directory; its files go through files, which
  // joins the sections of a file across the directory's sectors.
  void ListRecords(const IsoDirectoryExtent& directory, std::span<const u8> sector, bool firstSector,
                   KIsoSectionJoiner* files);
  void AddEntryOfRecord(const IsoDirectoryExtent& directory, const IsoEntry& entry);
  void KeepRootCandidate(const IsoEntry& root);
  void MakeRoots();

  IVolumeIO* m_pVolume;
  u64 m_nMediumSectors;
  IIsoEntrySink* m_pSink;
  int m_nRootCounter = 0;
  std::vector<IsoEntry> m_RootCandidates;
  std::unordered_set<u32> m_NamedDirectories;
  std::unordered_set<u32> m_DirectoryStarts;
  // Every directory read (or tried), by first sector, whatever found it.
  std::unordered_set<u32> m_ReadDirectories;
  // The roots the volume descriptors name, by first sector.
  std::unordered_set<u32> m_DescribedRoots;
  // Entries of records that name a described root, kept back until the roots are known.
  std::vector<IsoEntry> m_RecordsNamingRoots;
  // Child directories named by a record, by extent and length, in the order met.
  std::vector<IsoDirectoryExtent> m_NamedChildren;
  // Sectors the directories found by a record may still take.
  u64 m_nByRecordSectorBudget = 0;
};
