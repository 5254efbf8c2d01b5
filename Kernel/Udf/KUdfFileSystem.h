// The UDF reader (file-system type 7). A Quick Scan follows one data track's volume
// structure from the anchor to the root directory and lists the directory tree,
// write-once discs included, whose entries are addressed through a virtual
// allocation table. A Full Scan sieves every sector of the medium for file entries,
// identifier descriptors and partition descriptors, and rebuilds the directory trees
// from what it kept, one per root it finds; entries that no descriptor names are
// listed under "Lost Files".
//
// Nodes carry two reader u32 after the parent id: the absolute sector of the entry's
// file entry and the number of sectors to read for it. Opening and writing out a file
// use only those, the volume and the partition start, so they work the same after a
// Quick Scan, a Full Scan or a load from a scan-result file.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Stream/KExtentList.h"
#include "Kernel/Udf/UdfFileEntry.h"
#include "Kernel/Udf/UdfFullScanRecords.h"

class KUdfFileSystem : public IFileSystem {
 public:
  // Extra node bytes: id, parent id, FE sector, sectors.
  static constexpr u32 kNodeExtraBytes = 16;
  static constexpr int kReaderFeSector = 0;
  static constexpr int kReaderSectors = 4;
  // Quick Scan ids: FE sector + this.
  static constexpr u32 kQuickScanIdOffset = 4096;
  // Full Scan ids: the n-th root's records lie at n times this plus a block number.
  static constexpr u32 kRootIdStep = 100000256;
  // Roots given their own id range; with the range of the lost entries above them
  // every id stays below 2^32.
  static constexpr u32 kMaxRoots = 40;
  // The directory budget when the medium's size is not known: 2 GiB.
  static constexpr u64 kUnknownMediumBudget = 1048576;
  // Room of record 0's name, its terminating zero excluded.
  static constexpr int kRootNameCapacity = 259;

  KUdfFileSystem();
  ~KUdfFileSystem() override;

  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;
  void SetVolume(IVolumeIO* volume) override;
  IVolumeIO* GetVolume() override { return m_pVolume; }
  int Begin_ScanFS() override;
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override;
  int End_ScanFS() override;
  int GetFsCount(int* count) override;
  // Lists the 1-based track. 1627 without track information; 0 otherwise, also when
  // the track holds no UDF structures (then only the root records are listed). Does
  // nothing after a Full Scan or without a volume.
  int BuildFileList(int track) override;
  int BuildTree(KFileTree* tree) override;
  // 0; 1627 when the node cannot be opened; otherwise as
  // KFileSystemBase::SaveStreamToFile (8, the creation's error, 1223, a write error).
  int RecoverFile(FileNode* node, std::string* path) override;
  IFileStream* OpenFile(FileNode* node) override;

  KFileNodeTable* GetTable() { return &m_Table; }
  // Current state, for callers and tests.
  u32 GetPartitionStart() const { return m_nPartitionStart; }
  u32 GetPartitionLength() const { return m_nPartitionLength; }
  u32 GetSectorBias() const { return m_nSectorBias; }
  u32 GetVotedStart() const { return m_nVotedStart; }
  const std::vector<u32>& GetVat() const { return m_Vat; }

  // Block of the partition -> absolute sector: through the table of a virtual
  // volume when it holds the block, else sector bias + partition start + block.
  u64 MapBlock(u32 block) const;

 private:
  // A directory found by the Quick Scan and waiting to be listed.
  struct PendingDirectory {
    FileNode* record = nullptr;
    u64 feSector = 0;  // where its file entry lies
    KExtentList extents;
    std::vector<u8> embedded;
    bool isEmbedded = false;
    u64 size = 0;
    int depth = 0;
  };

  void ResetVolumeState();
  // Records 0 (the drive's title) and 1 ("Lost Files"). false when the table gave
  // no node.
  bool CreateRootRecords();
  // A new record with the table's owner, or null when the table has no room.
  FileNode* MakeRecord(const std::string& name, u32 id, u32 parentId, u16 flags, u16 status,
                       u16 attributes);
  static void SetRecordEntry(FileNode* record, u32 feSector, u32 sectors);

  // Bytes of one sector in a read buffer: never less than a logical block.
  u32 SectorBufferBytes() const;
  // count sectors at sector into a new buffer, or null when the read fails, the
  // count is 0 or above the cap, or memory runs out.
  std::unique_ptr<u8[]> ReadSectorsNew(u64 sector, u32 count);
  // The sectors an entry's runs name, in order, into one buffer of 2048 bytes per
  // sector; null when they name none, more than the medium or the cap holds, or
  // memory runs out. Failed reads leave their part as the volume left it.
  std::unique_ptr<u8[]> ReadExtents(const KExtentList& extents, u64* bytes);
  // The most sectors one buffer may take: the cap, and the medium when known.
  u64 BufferSectorLimit() const;
  // Directories of one listing or one rebuild are read within a budget of sectors:
  // the medium's size, since the directories of a disc lie in distinct sectors of
  // it; so entries naming the same runs again and again cannot make a walk read
  // without end.
  void ResetDirectoryBudget();
  std::unique_ptr<u8[]> ReadDirectoryExtents(const KExtentList& extents, u64* bytes);

  // Parses the entry with the current partition start and follows its allocation
  // extent descriptors, so that extents holds every run. 1 or 0.
  int ParseFileEntry(std::span<const u8> bytes, udf::UdfParsedEntry* out);
  void FollowContinuations(udf::UdfParsedEntry* entry);
  // Sectors to read for an entry whose ICB is length bytes long: 1 to the cap.
  static u32 EntrySectors(u32 icbLength);

  // Quick Scan.
  int MountUdf(int track);
  int ReadVat(u64 sector, const u8* lvIdentifier);
  int ReadFileEntry(u64 sector, u32 sectors, FileNode* record, int depth);
  int ReadDirectory(const PendingDirectory& directory);
  int ParseFids(const u8* data, u64 length, const FileNode* parent, int depth);
  // Lists every directory queued by ReadFileEntry, guarding against loops.
  void ListPendingDirectories();

  // Full Scan.
  void SieveSector(ScanStats* stats, u32 sector, std::span<const u8> bytes);
  void AcceptFileEntry(ScanStats* stats, u32 sector, std::span<const u8> bytes);
  void ClearFullScanLists();
  // Where an entry's data is expected: its data start plus the voted start, as a
  // signed 64-bit sector so nothing wraps.
  i64 DataSortKey(const UdfFoundEntry& entry) const;
  i64 DataSector(const UdfFoundEntry& entry) const;
  bool FindRoots(std::vector<u32>* rootPositions);
  void ReadDirectories(const std::vector<u32>& rootPositions, u32* rootsMet);
  void ListLostEntries(u32 rootsMet);
  // The id base and the own-sector region [lo, hi) of the root the walk is in.
  void ChooseRange(u32 root, const std::vector<u32>& rootPositions, u32* base, u32* lo,
                   u32* hi) const;
  void ReadEmbeddedDir(UdfFoundEntry* entry, u32 base, u32 lo, u32 hi);
  void ReadRecoveredDir(UdfFoundEntry* entry, const UdfFidRun& run, u32 base, u32 lo, u32 hi);
  void ParseFidsRecovered(const u8* data, u64 length, u32 parent, u32 base, u32 lo, u32 hi);
  int MatchFoundEntry(u32 block, u32 lo, u32 hi);
  // The latest virtual allocation table among the kept entries, into m_ScanVat
  // (UdfScanVat.cpp); and of two entries of one block, whether a is more current.
  void ReadScanVat();
  bool IsMoreCurrentEntry(const UdfFoundEntry& a, const UdfFoundEntry& b) const;
  // base + block, kept inside base's range of ids.
  static u32 RangeId(u32 base, u32 block);

  KFileNodeTable m_Table;
  IVolumeIO* m_pVolume = nullptr;
  u32 m_nBytesPerSector = 2048;
  u64 m_nMediumSectors = 0;  // 0: unknown
  i32 m_nFullScan = 0;
  std::vector<u32> m_Vat;
  u32 m_nPartitionStart = 0xFFFFFFFFu;
  u32 m_nPartitionLength = 0xFFFFFFFFu;
  u32 m_nSectorBias = 0;
  u64 m_nDirectoryBudget = 0;  // sectors

  // Quick Scan walk state.
  std::vector<PendingDirectory> m_Pending;

  // Full Scan state.
  u32 m_nVotedStart = 0;
  u32 m_nPdStart = 0;
  std::vector<UdfFidRun> m_Runs;
  std::vector<UdfFoundEntry> m_Entries;
  std::vector<u32> m_ByTagLocation;  // entry indexes ordered by tag location
  std::vector<u32> m_ByOwnSector;    // entry indexes ordered by own sector
  std::vector<u32> m_ByDataStart;    // entry indexes ordered by data start
  std::vector<u32> m_ScanVat;        // the table in force, when the scan met one
  UdfVoteTally m_Votes;
  u32 m_nRootCount = 0;
};
