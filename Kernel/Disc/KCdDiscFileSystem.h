// The reader of a whole disc (type 8) and the top object of every scan: it lists the
// disc's tracks itself (audio tracks as ".cda" entries, data tracks as folders),
// makes and drives the other readers through the file-system factory (on each data
// track for a Quick Scan, over the whole medium for a Full Scan), joins their trees
// into one, writes audio tracks out as WAV files, and is the only object stored in a
// scan-result file, carrying its readers' states inside its own.
//
// The readers it makes are owned by the file-system registry, never by this object;
// it only keeps the list of them. It holds a factory handle of its own for its whole
// life, so that the readers it made cannot be deleted under it by the last handle of
// someone else going.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Disc/KCdDiscProgressRelay.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"

struct TreeNode;

class KCdDiscFileSystem : public IFileSystem {
 public:
  // Bytes after the 32 common bytes of a node: id, parent id, track key.
  static constexpr u32 kNodeExtraBytes = 12;
  // The track key of the three root records and of invented folders.
  static constexpr i32 kNoTrack = -1;
  // A table of contents numbers tracks 1 to 99.
  static constexpr int kMaxTracks = 99;
  // Raw audio sectors read per chunk when a track is written out.
  static constexpr u32 kWavChunkSectors = 16;
  static constexpr u32 kRawSectorBytes = 2352;
  // Buffer of the drive's title in the records: the longest name a scan-result file
  // can carry, so that a saved result always loads back.
  static constexpr size_t kMaxTitleLength = KFileNodeTable::kMaxStoredNameLength;

  // One reader the disc object made: for a Quick Scan the 0-based track it was
  // mounted on, for a Full Scan -1; sourceFlag is the status bit that marks the
  // reader's root when its tree is grafted.
  struct ReaderEntry {
    IFileSystem* reader;
    i32 trackIndex;
    i32 typeId;
    i32 sourceFlag;
  };

  KCdDiscFileSystem();
  ~KCdDiscFileSystem() override;
  KCdDiscFileSystem(const KCdDiscFileSystem&) = delete;
  KCdDiscFileSystem& operator=(const KCdDiscFileSystem&) = delete;

  // The state record: the node table, the reader entries and each reader's own
  // state. 1 or 0.
  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;

  void SetVolume(IVolumeIO* volume) override { m_pVolume = volume; }
  IVolumeIO* GetVolume() override { return m_pVolume; }

  // Makes the Full Scan readers (UDF, FAT, Joliet, Deep Scan, those that exist) and
  // starts each -> 0. ScanSectors hands a chunk to every reader in order -> 0;
  // End_ScanFS finishes every reader -> 0.
  int Begin_ScanFS() override;
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override;
  int End_ScanFS() override;

  // 1 after Begin_ScanFS (or a restored Full Scan), else 0; returns 1.
  int GetFsCount(int* count) override;

  // -1: Quick Scan, listing the tracks and mounting the readers on each data track.
  // Anything else: the Full Scan readers list what they found. 0, or 17 without a
  // volume.
  int BuildFileList(int index) override;
  // This object's records as a tree, each reader's tree grafted under its track
  // folder (Quick Scan) or the root (a Full Scan reader that found something), then
  // empty folders pruned. The result of the folder-tree builder.
  int BuildTree(KFileTree* tree) override;
  // Writes an audio track as a WAV file at *path + ".wav" (*path becomes that name).
  // 0; 87 for anything that is not an audio track of the volume; 8 without memory;
  // the creation error (80 when the file exists); 1223 when cancelled; the error of
  // the first failed write or of the close. Unreadable sectors become silence.
  int RecoverFile(FileNode* node, std::string* path) override;
  // No stream over a track: null.
  IFileStream* OpenFile(FileNode* node) override;

  // Depth first, in child order, over the children of start that are this object's
  // records: the first whose track key is key; the search goes down only into a child
  // whose first child is also this object's record. Null when none.
  TreeNode* FindNodeByKey(KFileTree* tree, TreeNode* start, i32 key) const;

  // The drive's title: "(name) description", the description alone when the name is
  // empty, "My Drive" when that is empty too. At most kMaxTitleLength bytes.
  static std::string MakeDriveTitle(const std::string& name, const std::string& description);

  const KFileNodeTable& GetNodeTable() const { return m_Table; }
  const std::vector<ReaderEntry>& GetReaders() const { return m_Readers; }
  // The track key of one of this object's records.
  static i32 GetTrackKey(const FileNode* node);

 private:
  // Records of the table: the three roots, then one per listed track.
  int CreateRootRecords();
  FileNode* AddRecord(const std::string& name, u32 id, u32 parentId, u16 flags, u16 status,
                      u16 attributes, i64 size, i32 trackKey);
  void EnumerateTracks();
  void MountTrackReaders(int track);
  int ListTracks();
  int ListFullScanReaders();

  // Owner set, table and sub-trees cleared; the reader list stays.
  void StartTable();
  void ClearSubTrees();
  // StartTable and an empty reader list (its readers stay in the registry).
  void ResetState();
  // Appends an entry; 0 when the list cannot grow.
  int AppendReader(IFileSystem* reader, i32 trackIndex, i32 typeId, i32 sourceFlag);

  // Runs call with the relay as the reader's sink, then clears the sink, so that no
  // reader keeps a pointer into this object between calls.
  template <typename Call>
  auto WithRelay(IFileSystem* reader, Call call) {
    reader->SetProgress(&m_Relay);
    auto result = call(reader);
    reader->SetProgress(nullptr);
    return result;
  }

  int WriteTrackAsWav(const FileNode* node, i64 trackStart, i64 trackLength, std::string* path);

  KCdDiscProgressRelay m_Relay;
  IVolumeIO* m_pVolume = nullptr;
  KFileNodeTable m_Table;
  std::vector<KFileTree*> m_SubTrees;
  i32 m_nFullScan = 0;
  std::vector<ReaderEntry> m_Readers;
  KFileSystemFactory m_Factory;
};
