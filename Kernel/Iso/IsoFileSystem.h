// The ISO9660 and Joliet reader behind IFileSystem. Made as type 5 it reads the
// primary descriptor's hierarchy with 8-bit names; made as type 6 the Joliet
// supplementary descriptor's with UCS-2 names. A Quick Scan lists one track from its
// path table; a Full Scan finds directories by their contents anywhere on the medium
// and rebuilds the ISO9660 and Joliet hierarchies of every session from them. A file
// is a contiguous run of sectors, or, when it was recorded in several sections that
// do not follow each other on the disc, the runs of its sections in record order.
#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Iso/IsoDirectoryExtent.h"
#include "Kernel/Iso/IsoEntry.h"
#include "Kernel/Stream/KExtentList.h"

class KIsoFileSystem : public IFileSystem, private IIsoEntrySink {
 public:
  // Bytes after the 32 common bytes of a node: id, parent id and the extent location.
  static constexpr u32 kNodeExtraBytes = 12;

  explicit KIsoFileSystem(int joliet);
  ~KIsoFileSystem() override;
  KIsoFileSystem(const KIsoFileSystem&) = delete;
  KIsoFileSystem& operator=(const KIsoFileSystem&) = delete;

  // Set in the state record's first word when the record of split files follows the
  // node table; a record without it is read as it always was.
  static constexpr u32 kStateSplitFilesFollow = 0x10000;

  // State record: i32 full-scan flag (bit 0; kStateSplitFilesFollow besides when
  // files are split), i32 file id counter, the node table's record; then, for split
  // files only, u32 file count and per file u32 node index (ascending), u32 section
  // count and per section u32 extent and u32 length. A split record that does not
  // fit its nodes fails the load.
  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;

  void SetVolume(IVolumeIO* volume) override;
  IVolumeIO* GetVolume() override { return m_pVolume; }

  int Begin_ScanFS() override;
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override;
  int End_ScanFS() override;

  // Writes the full-scan flag; returns 1.
  int GetFsCount(int* count) override;
  // Lists the 1-based track: 0, 1627 when the track has no usable hierarchy or its
  // path table cannot be read, 8 without memory. Does nothing (0) after a Full Scan
  // or without a volume.
  int BuildFileList(int track) override;
  int BuildTree(KFileTree* tree) override;
  // 1627 for a folder; 87 for a node whose data would not lie on the medium.
  int RecoverFile(FileNode* node, std::string* path) override;
  IFileStream* OpenFile(FileNode* node) override;

  int IsJoliet() const { return m_bJoliet; }
  KFileNodeTable* GetNodeTable() { return &m_NodeTable; }
  // The directories the Full Scan's sieve found.
  const std::vector<IsoDirectoryExtent>& GetSievedDirectories() const { return m_SievedDirectories; }
  // The first sector of the node's data (its extent location).
  static u32 GetExtent(const FileNode* node) { return node->GetReaderU32(0); }
  // The sections of a file whose sections do not make one run on the disc, in record
  // order; null for any other node (its data is one run from its extent).
  const std::vector<IsoFileSection>* GetSplitSections(const FileNode* node) const;
  // The runs of sectors that hold the node's data, in the order of its bytes; false
  // for a folder or when the data would not lie on the medium.
  bool GetDataRuns(const FileNode* node, KExtentList* runs) const;

 private:
  int AddEntry(const IsoEntry& entry) override;
  // Records 0 (the root, named after the drive) and 1 ("Lost Files").
  void CreateRootRecords();
  void SetRootName(const std::string& name);
  int MountIso(int track);
  // The node as a contiguous run from its extent, for the base's writers; false when
  // it is a folder or its run does not lie on the medium.
  bool MakeExtentRef(const FileNode* node, FileNode* ref) const;
  // A stream over the runs of a split file's sections; null when one does not lie on
  // the medium.
  IFileStream* OpenSplitFile(const FileNode* node);
  void ClearNodes();
  int SaveSplitFiles(IDataStream* stream) const;
  int LoadSplitFiles(IDataStream* stream);
  // Keeps the root a volume descriptor sector names, for the rebuild.
  void NoteDescribedRoot(std::span<const u8> sector);

  KFileNodeTable m_NodeTable;
  IVolumeIO* m_pVolume = nullptr;
  int m_bJoliet;
  i32 m_nFileCounter = 0;
  u32 m_nBytesPerSector = 2048;
  // Sectors of the medium from the volume's geometry; 0 when unknown.
  u64 m_nMediumSectors = 0;
  i32 m_bFullScan = 0;
  // The newest recording year the sieve accepts, fixed when a Full Scan begins.
  u32 m_nNewestYear;
  // The directories the sieve found, by first sector and the length their own entries give.
  std::vector<IsoDirectoryExtent> m_SievedDirectories;
  // The roots the volume descriptors met in the pass name, by extent and length.
  std::vector<IsoDirectoryExtent> m_DescribedRoots;
  // Files whose sections do not follow each other on the disc, by node.
  std::unordered_map<const FileNode*, std::vector<IsoFileSection>> m_SplitFiles;
};
