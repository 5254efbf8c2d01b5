// The Deep Scan reader (file-system type 4). During a Full Scan it hands every chunk
// of sectors to the recognisers selected in the raw file-type registry, in registry
// order, and makes one node for each file they report, in one folder per type under
// "(Files found via Deep Scan)". A file whose recogniser left its size open is sized
// by the reader: up to where a later found file begins, or to the end of the medium,
// within the size limits of its type. Found files are contiguous runs of sectors.
#pragma once

#include <string>
#include <vector>

#include "Kernel/DeepScan/KRawFoundFileList.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/RawScan/KRawScanMgr.h"

struct RawFileTypeInfo;

class KRawFileSystem final : public IFileSystem {
 public:
  // Bytes each node carries after the 32 common ones: the id and the parent id only.
  static constexpr u32 kNodeExtraBytes = 8;
  // Ids of found files: this plus the number of nodes made before the file's node.
  static constexpr u32 kFirstHitNodeId = 0x1000000;
  // Bytes of the reader's state record before its node table: stated bytes per
  // sector, the description, finished, bytes per sector.
  static constexpr u32 kStateHeaderSize = 4 + kFsInfoPublicSize + 4 + 4;

  KRawFileSystem();
  ~KRawFileSystem() override;
  KRawFileSystem(const KRawFileSystem&) = delete;
  KRawFileSystem& operator=(const KRawFileSystem&) = delete;

  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;

  void SetVolume(IVolumeIO* volume) override { m_pVolume = volume; }
  IVolumeIO* GetVolume() override { return m_pVolume; }
  void SetSectorSize(u32 value, u32 bytesPerSector) override;
  u32 GetSectorSize(u32* bytesPerSector) override;

  // 16 without a volume, 1 when a node cannot be made, else 0.
  int Begin_ScanFS() override;
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override;
  int End_ScanFS() override;

  // After End_ScanFS: 1 when anything was found, else 0, and the result 1. Before it
  // count is not written and the result is 0.
  int GetFsCount(int* count) override;
  int GetFsInfo(int index, FsInfo* out) override;

  // The nodes are made during the scan: nothing to do.
  int BuildFileList(int index) override;
  int BuildTree(KFileTree* tree) override;
  int RecoverFile(FileNode* node, std::string* path) override;
  IFileStream* OpenFile(FileNode* node) override;
  void SetFilter(NameFilter* filter) override;

  KFileNodeTable& GetNodeTable() { return m_Nodes; }
  const FsInfo& GetDescription() const { return m_Info; }

 private:
  // A found file whose size is still open, and the registry index of its type.
  struct PendingHit {
    FileNode* node;
    int typeIndex;
  };
  // A file found in the chunk being scanned, before open sizes are settled.
  struct ChunkHit {
    u64 start;
    FileNode* node;
    int typeIndex;
  };

  void ResetDescription(u64 totalSectors);
  int MakeRootNodes();
  void ScanWithType(int typeIndex, const RawFileTypeInfo& info, const RawScanBlock& block,
                    ScanStats* stats);
  FileNode* MakeHitNode(const RawFileTypeInfo& info, int count, const RawFoundFile& hit);
  // The limits of type typeIndex; false when the type gives none.
  bool AskSizeLimits(int typeIndex, RawSizeLimits* out);
  void SizePendingHitsEndedBy(u64 nextStart);
  // Ends open files by the chunk's hits in sector order, whichever type found them.
  void SettleChunkHits();
  void SizePendingHitsAtEnd(u64 totalSectors);
  void NameTypeFolders();
  void ResetForLoad();

  IVolumeIO* m_pVolume = nullptr;
  u32 m_nSectorSizeValue = 0;
  u32 m_nStatedBytesPerSector = 512;
  FsInfo m_Info{};
  i32 m_bFinished = 0;
  KFileNodeTable m_Nodes{kNodeExtraBytes};
  i32 m_nBytesPerSector = 0;
  KRawScanMgr m_Registry;
  std::vector<PendingHit> m_PendingHits;

  // Set by a Begin_ScanFS that made every node, cleared by End_ScanFS and Load: chunks
  // are scanned only in between.
  bool m_bScanning = false;
  // The folder of each registered type, by registry index, as Begin_ScanFS made them
  // with room for their final names.
  std::vector<FileNode*> m_TypeFolders;
  KRawFoundFileList m_FoundFiles;
  std::vector<ChunkHit> m_ChunkHits;
};
