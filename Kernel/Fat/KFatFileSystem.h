// The FAT reader (file-system type 2): FAT file systems on 2048-byte-sector media,
// listed in a Quick Scan from the FAT32 boot sector at the start of a data track, or
// in a Full Scan from boot sectors and directory sectors met anywhere on the medium.
//
// This class is the IFileSystem glue; the work is done by the pieces beside it: boot
// sectors, geometry and table (FatBootReader), the Full Scan sieve
// (FatCandidateSieve), the listing of a Full Scan candidate (FatCandidateLister) and
// of a track (FatTrackLister), both through FatEntryLister. The glue's own files hold
// the listings' set-up (KFatFileSystemList.cpp), writing and opening found files
// (KFatFileSystemRecover.cpp) and the saved state (KFatFileSystemState.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Fat/DirSectorRecord.h"
#include "Kernel/Fat/FatCandidateSieve.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/FatEntryLister.h"
#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/Fat/FatGeometry.h"
#include "Kernel/Fat/FatLongName.h"
#include "Kernel/Fat/FatVolumeView.h"
#include "Kernel/Fat/KFatTable.h"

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

  // platform::kErrorNoVolume without a volume; otherwise starts from no candidates, records
  // or nodes: platform::kErrorSuccess.
  int Begin_ScanFS() override;
  // platform::kErrorDiscNoVolume without a volume; otherwise sieves the chunk: platform::kErrorSuccess.
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override;
  // Trims, drops and orders the candidates: platform::kErrorSuccess.
  int End_ScanFS() override;

  // Writes the candidate count: 1.
  int GetFsCount(int* count) override;
  // 1 with the public description of candidate index, 0 out of range.
  int GetFsInfo(int index, FsInfo* out) override;

  // With Full Scan candidates: lists candidate index. Without: lists the FAT32 file
  // system at the start of track index - 1. platform::kErrorSuccess, platform::kErrorInvalidParameter
  // (no volume or sector size, an index out of range, no usable FAT32),
  // platform::kErrorNotEnoughMemory, or platform::kErrorFunctionFailed (a candidate without directory sectors).
  int BuildFileList(int index) override;
  int BuildTree(KFileTree* tree) override;
  // Writes the file to a new file at exactly path (the caller makes it from a
  // destination folder and the node's name): platform::kErrorSuccess; platform::kErrorFunctionFailed without a
  // stream; platform::kErrorNotEnoughMemory; platform::kErrorCancelled; or the creation's or a write's
  // error (platform::kErrorFileExists when path exists).
  int RecoverFile(FileNode* node, std::string* path) override;
  IFileStream* OpenFile(FileNode* node) override;
  void SetFilter(NameFilter* filter) override { m_pFilter = filter; }

  // Boot sectors, geometry and the table.
  // 1 when the sector is an acceptable FAT32 boot sector of a file system starting
  // at that sector that lies on the volume (fills out), else 0.
  int ParseFat32BootSector(u32 sector, const u8* bootSector, fat::FatFsInfo* out);
  // The type of the table to read; the Quick Scan sets it from the boot sector.
  void SetFatType(int type) { m_Fat.SetType(type); }
  // Quick Scan geometry from a boot sector at start: platform::kErrorSuccess, or
  // platform::kErrorInvalidParameter when the FAT type is not FAT32 or the boot sector gives
  // no sector count or cluster size.
  int SetGeometryFromBootSector(const u8* bootSector, u64 start);
  void SetGeometryFromFsInfo(const fat::FatFsInfo* info);
  // Loads copy 1, or copy 2 when copy 1 fails its checks; afterwards there is a
  // table that passed both checks, or none.
  void LoadFat();
  u32 GetFatEntry(u32 cluster) const { return m_Fat.GetEntry(cluster); }
  u32 CountUsedClusters() const { return m_Fat.CountUsedClusters(); }
  // Zeroes the geometry, forgets the table and the long-name state.
  void ResetFatState();

  // What the reader holds, for its callers and tests.
  const std::vector<fat::FatFsInfo>& GetCandidates() const { return m_FsInfoArray; }
  const std::vector<fat::DirSectorRecord>& GetDirSectorRecords() const { return m_DirSectors; }
  KFileNodeTable& GetNodeTable() { return m_Nodes; }
  const fat::FatGeometry& GetGeometry() const { return m_Geometry; }
  const KFatTable& GetFat() const { return m_Fat; }
  u64 GetVolumeSectors() const { return m_nVolumeSectors; }

 private:
  void ResetReader();
  fat::FatVolumeView VolumeView() const { return {m_pVolume, m_nBytesPerSector, m_nVolumeSectors}; }
  fat::DirEntryLimits EntryLimits() const;
  // An entry lister over this reader's nodes, long-name state, name buffer and filter,
  // measured against the current geometry.
  fat::FatEntryLister MakeEntryLister();

  // Listing.
  // With Full Scan candidates: lists candidate index (platform::kErrorSuccess, also when
  // cancelled; platform::kErrorInvalidParameter for an index out of range; platform::kErrorFunctionFailed
  // without directory sectors; platform::kErrorNotEnoughMemory).
  int ListCandidate(int index);
  // Lists the FAT32 file system at the start of track: platform::kErrorSuccess,
  // platform::kErrorInvalidParameter or platform::kErrorNotEnoughMemory.
  int ScanFat32Partition(int track);
  // The boot sector at the start of track into boot; start gets its sector.
  [[nodiscard]] bool ReadTrackBootSector(int track, std::unique_ptr<u8[]>* boot, u64* start);
  // The root (0) and "Lost Files" (1); false without memory.
  [[nodiscard]] bool CreateRootNodes();
  void SetRootName(const std::string& name);
  // Names the root after the volume label of the track's file system.
  void NameRootAfterLabel();

  IVolumeIO* m_pVolume = nullptr;
  u32 m_nSectorSizeValue = 0;
  u32 m_nBytesPerSector = 0;
  KFileNodeTable m_Nodes;
  NameFilter* m_pFilter = nullptr;
  std::vector<fat::FatFsInfo> m_FsInfoArray;
  std::vector<fat::DirSectorRecord> m_DirSectors;
  fat::FatCandidateSieve m_Sieve{&m_FsInfoArray, &m_DirSectors};
  fat::FatGeometry m_Geometry;
  KFatTable m_Fat;
  fat::FatLongNameState m_LongName;
  char m_szName[fat::kNameBufferBytes] = {};
  u64 m_nVolumeSectors = 0;
  int m_nRootFolderCount = 0;
};
