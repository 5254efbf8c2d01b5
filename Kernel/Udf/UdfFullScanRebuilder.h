// The Full Scan's second half: matches what the sieve kept into directory trees, one
// per root it finds; files whose entries no descriptor names are listed under "Lost
// Files" (a directory's entry or the allocation table never is).
//
// The rebuild is one sort of each list and two merged walks of the runs (ordered by
// sector) against the entries (ordered by where their data is expected); a run that
// opens no directory finds the one whose extent holds it, and a named file its entry,
// by binary search.
#pragma once

#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Udf/UdfDirectoryExtents.h"
#include "Kernel/Udf/UdfFullScanRecords.h"

class KFileNodeTable;
class KProgressClient;

namespace udf {

class UdfSectorReader;

class UdfFullScanRebuilder {
 public:
  // Full Scan ids: the n-th root's records lie at n times this plus a block number.
  static constexpr u32 kRootIdStep = 100000256;
  // Roots given their own id range; with the range of the lost entries above them
  // every id stays below 2^32.
  static constexpr u32 kMaxRoots = 40;

  // votedStart is where most descriptors say the partition starts.
  UdfFullScanRebuilder(UdfSectorReader* reader, KFileNodeTable* table, KProgressClient* progress,
                       std::vector<UdfFoundEntry> entries, std::vector<UdfFidRun> runs, u32 votedStart);

  // Orders the entries and runs; false when memory runs out.
  [[nodiscard]] bool Order();
  // After Order, with records 0 and 1 made: the roots, the directories and the lost
  // entries. partitionStart is where files open (partition start + block), which
  // a virtual allocation table among the entries is read against.
  void Rebuild(u32 partitionStart);

 private:
  // Where an entry's data is expected: its data start plus the voted start, as a
  // signed 64-bit sector so nothing wraps.
  i64 DataSortKey(const UdfFoundEntry& entry) const;
  i64 DataSector(const UdfFoundEntry& entry) const;
  // Moves *j through the entries in data-start order, over the embedded files and,
  // handing each to passOver first, the entries before the run: the entry at *j when
  // it starts the run's descriptors, null once the entries lie past the run or end.
  template <typename PassOver>
  UdfFoundEntry* SeekRunEntry(const UdfFidRun& run, u32* j, PassOver passOver);
  bool FindRoots(std::vector<u32>* rootPositions);
  bool MakeRootRecord(UdfFoundEntry* entry, std::vector<u32>* rootPositions);
  bool OrderByTagLocation();
  void ReadDirectories(const std::vector<u32>& rootPositions, u32* rootsMet);
  void ListLostEntries(u32 rootsMet);
  // The id base and the own-sector region [lo, hi) of the root the walk is in.
  void ChooseRange(u32 root, const std::vector<u32>& rootPositions, u32* base, u32* lo, u32* hi) const;
  // The directory that holds a run which opens none, when no run read it yet.
  UdfFoundEntry* FindHoldingDirectory(const UdfFidRun& run);
  void ReadEmbeddedDir(UdfFoundEntry* entry, u32 base, u32 lo, u32 hi);
  void ReadRecoveredDir(UdfFoundEntry* entry, u32 base, u32 lo, u32 hi);
  void ParseFidsRecovered(const u8* data, u64 length, u32 parent, u32 base, u32 lo, u32 hi);
  int MatchFoundEntry(u32 block, u32 lo, u32 hi);
  // The latest virtual allocation table among the kept entries, into m_ScanVat
  // (UdfScanVat.cpp); and of two entries of one block, whether a is more current.
  void ReadScanVat();
  bool IsMoreCurrentEntry(const UdfFoundEntry& a, const UdfFoundEntry& b) const;
  // Marks the entries no directory named that hold an older session's table in the
  // UDF 1.50 form, which has no file type of its own (UdfScanVat.cpp).
  void MarkOlderSessionTables();
  // The bytes of the table entry found may hold, and its parsed entry; false when it
  // cannot be read.
  struct TableBytes;
  bool ReadTableBytes(const UdfFoundEntry& found, TableBytes* out) const;
  // Whether entry k holds the file system's own structure rather than a file: a
  // directory or a virtual allocation table.
  bool HoldsStructure(u32 k) const;
  // base + block, kept inside base's range of ids.
  static u32 RangeId(u32 base, u32 block);

  UdfSectorReader* m_pReader;
  KFileNodeTable* m_pTable;
  KProgressClient* m_pProgress;
  std::vector<UdfFoundEntry> m_Entries;
  std::vector<UdfFidRun> m_Runs;
  u32 m_nVotedStart;
  std::vector<u32> m_ByTagLocation;  // entry indexes ordered by tag location
  std::vector<u32> m_ByOwnSector;    // entry indexes ordered by own sector
  std::vector<u32> m_ByDataStart;    // entry indexes ordered by data start
  UdfDirectoryExtents m_DirectoryExtents;
  std::vector<u32> m_ScanVat;        // the table in force, when the scan met one
  u32 m_nPartitionStart = 0;
  u32 m_nRootCount = 0;
};

}  // namespace udf
