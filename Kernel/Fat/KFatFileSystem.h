// The FAT reader (file-system type 2): FAT file systems on 2048-byte-sector media,
// listed in a Quick Scan from the FAT32 boot sector at the start of a data track, or
// in a Full Scan from boot sectors and directory sectors met anywhere on the medium.
//
// Its work is split by role over several files: the boot sector, geometry and table
// (KFatFileSystemBoot.cpp), the Full Scan sieve (KFatFileSystemScan.cpp), the
// listings (KFatFileSystemList.cpp), writing and opening found files
// (KFatFileSystemRecover.cpp) and the saved state (KFatFileSystemState.cpp).
#pragma once

#include <string>
#include <vector>

#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Fat/DirSectorRecord.h"
#include "Kernel/Fat/FatCandidateIndex.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/Fat/FatGeometry.h"
#include "Kernel/Fat/FatLongName.h"
#include "Kernel/Fat/KFatTable.h"

class KBitArray;

class KFatFileSystem : public IFileSystem {
 public:
  KFatFileSystem();
  ~KFatFileSystem() override;
  KFatFileSystem(const KFatFileSystem&) = delete;
  KFatFileSystem& operator=(const KFatFileSystem&) = delete;

  // The FAT state record, then the node table: 1 or 0. Load refuses (0) a stream
  // that ends early or holds impossible counts; it forgets the volume, so the caller
  // sets it again.
  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;

  // Keeps the volume and its bytes per sector and total sectors (both 0 without a
  // volume or geometry).
  void SetVolume(IVolumeIO* volume) override;
  IVolumeIO* GetVolume() override { return m_pVolume; }
  void SetSectorSize(u32 value, u32 bytesPerSector) override;
  u32 GetSectorSize(u32* bytesPerSector) override;

  // 16 without a volume; otherwise starts from no candidates, records or nodes: 0.
  int Begin_ScanFS() override;
  // 17 without a volume; otherwise sieves the chunk: 0.
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override;
  // Trims, drops and orders the candidates: 0.
  int End_ScanFS() override;

  int GetFsCount(int* count) override;
  int GetFsInfo(int index, FsInfo* out) override;

  // With Full Scan candidates: lists candidate index. Without: lists the FAT32 file
  // system at the start of track index - 1. 0, 87, 8 or 1627.
  int BuildFileList(int index) override;
  int BuildTree(KFileTree* tree) override;
  // Writes the file to a new file at exactly path (the caller makes it from a
  // destination folder and the node's name): 0, 1627 without a stream, 8, 1223, or
  // the creation's or a write's error (80 when path exists).
  int RecoverFile(FileNode* node, std::string* path) override;
  IFileStream* OpenFile(FileNode* node) override;
  void SetFilter(NameFilter* filter) override { m_pFilter = filter; }

  // Boot sectors, geometry and the table.
  // 1 when the sector is an acceptable FAT32 boot sector of a file system starting
  // at that sector that lies on the volume; fills out.
  int ParseFat32BootSector(u32 sector, const u8* bootSector, fat::FatFsInfo* out);
  // The type of the table to read; the Quick Scan sets it from the boot sector.
  void SetFatType(int type) { m_Fat.SetType(type); }
  // Quick Scan geometry; the FAT type must already be FAT32. 0 or 87.
  int SetGeometryFromBootSector(const u8* bootSector, u64 start);
  void SetGeometryFromFsInfo(const fat::FatFsInfo* info);
  // Loads copy 1, or copy 2 when copy 1 fails its checks; afterwards there is a
  // table that passed both checks, or none.
  void LoadFat();
  int CheckFatSignature() const { return m_Fat.CheckSignature(); }
  int CheckFatChains() const { return m_Fat.CheckChains(); }
  u32 GetFatEntry(u32 cluster) const { return m_Fat.GetEntry(cluster); }
  u32 CountUsedClusters() const { return m_Fat.CountUsedClusters(); }
  // The first volume-label entry of the listed sectors, trimmed: 1, else 0.
  static int ReadFatVolumeLabel(IVolumeIO* volume, const std::vector<u64>& sectors,
                                std::string* label);
  // The plausibility test of an entry against this reader's geometry and volume.
  int IsValidDirEntry(const u8* entry) const;
  // Zeroes the geometry, forgets the table and the long-name state.
  void ResetFatState();

  // Counts one run of directory entries into a candidate: 0.
  int CountDirEntries(ScanStats* stats, fat::FatFsInfo* info, const u8* entries, int count);

  // The root (0) and "Lost Files" (1): 1, or 0 without memory.
  int CreateRootNodes();
  // Lists the FAT32 file system at the start of track: 0, 87 or 8.
  int ScanFat32Partition(int track);

  // What the reader holds, for its callers and tests.
  const std::vector<fat::FatFsInfo>& GetCandidates() const { return m_FsInfoArray; }
  const std::vector<fat::DirSectorRecord>& GetDirSectorRecords() const { return m_DirSectors; }
  KFileNodeTable& GetNodeTable() { return m_Nodes; }
  const fat::FatGeometry& GetGeometry() const { return m_Geometry; }
  const KFatTable& GetFat() const { return m_Fat; }
  u64 GetVolumeSectors() const { return m_nVolumeSectors; }

 private:
  void ResetReader();
  fat::DirEntryLimits EntryLimits() const;
  // Clusters that lie, at least in part, on the volume; later ones are never read.
  u64 ClustersOnMedium() const;
  u64 ClusterStart(u32 cluster) const;
  bool IsChainEnd(u32 next) const;

  // Sieve steps of one sector.
  void SieveSector(ScanStats* stats, u32 sector, const u8* data);
  bool SieveBootSector(ScanStats* stats, u32 sector, const u8* data);
  void SieveDotSector(ScanStats* stats, u32 sector, const u8* data);
  bool IsDirectoryLike(const u8* data) const;
  void AppendBootCandidate(ScanStats* stats, const fat::FatFsInfo& info);
  void CountIntoMatched(ScanStats* stats, u32 sector, const u8* data);

  // Listing.
  int ListCandidate(int index);
  int WalkCandidateDirectory(KBitArray* visited, u8* buffer, u32 cluster, u64 sector, bool isDot,
                             u32 parentId);
  int MakeRootFolder(u32 cluster);
  void SetRootName(const std::string& name);
  // Reads count entries of buffer into nodes with parentId; the nodes made are
  // appended to made when given and counted in madeCount. 0, or 8 without memory.
  int ReadDirEntries(const u8* buffer, u32 count, u32 parentId, std::vector<FileNode*>* made,
                     int* madeCount);

  IVolumeIO* m_pVolume = nullptr;
  u32 m_nSectorSizeValue = 0;
  u32 m_nBytesPerSector = 0;
  KFileNodeTable m_Nodes;
  NameFilter* m_pFilter = nullptr;
  std::vector<fat::FatFsInfo> m_FsInfoArray;
  std::vector<fat::DirSectorRecord> m_DirSectors;
  std::vector<int> m_MatchedCandidates;
  u32 m_nLastDotSector = ~u32{0};
  fat::FatCandidateIndex m_CandidateIndex;
  fat::FatGeometry m_Geometry;
  KFatTable m_Fat;
  fat::FatLongNameState m_LongName;
  char m_szName[fat::kNameBufferBytes] = {};
  u64 m_nVolumeSectors = 0;
  int m_nRootFolderCount = 0;
};
