// The UDF reader (file-system type 7). A Quick Scan follows one data track's volume
// structure from the anchor to the root directory and lists the directory tree,
// write-once discs included, whose entries are addressed through a virtual
// allocation table. A Full Scan sieves every sector of the medium for file entries,
// identifier descriptors and partition descriptors, and rebuilds the directory trees
// from what it kept, one per root it finds; files whose entries no descriptor names
// are listed under "Lost Files".
//
// This class is the IFileSystem glue; the work is done by the pieces beside it: the
// bounded reads (UdfSectorReader), the Quick Scan walk (UdfTrackReader), the Full
// Scan sieve (UdfFullScanSieve) and rebuild (UdfFullScanRebuilder), and the records
// they make (UdfNodes). Opening and writing out a file use only a node's file-entry
// sector and sector count, the volume and the partition start, so they work the same
// after a Quick Scan, a Full Scan or a load from a scan-result file.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/Udf/UdfFullScanRebuilder.h"
#include "Kernel/Udf/UdfFullScanSieve.h"
#include "Kernel/Udf/UdfNodes.h"
#include "Kernel/Udf/UdfPartitionMap.h"
#include "Kernel/Udf/UdfSectorReader.h"

class KUdfFileSystem : public IFileSystem {
 public:
  static constexpr u32 kNodeExtraBytes = udf::kNodeExtraBytes;
  static constexpr int kReaderFeSector = udf::kReaderFeSector;
  static constexpr int kReaderSectors = udf::kReaderSectors;
  static constexpr u32 kRootIdStep = udf::UdfFullScanRebuilder::kRootIdStep;
  static constexpr u32 kMaxRoots = udf::UdfFullScanRebuilder::kMaxRoots;

  KUdfFileSystem();
  ~KUdfFileSystem() override;

  // State record: u32 full-scan flag, partition start, partition length, sector
  // bias, u32 n and n VAT entries, then the node table's record. 1 or 0.
  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;
  void SetVolume(IVolumeIO* volume) override;
  IVolumeIO* GetVolume() override { return m_Reader.GetVolume(); }
  // Forget the volume's earlier results: platform::kErrorSuccess.
  int Begin_ScanFS() override;
  // Sieves the chunk: platform::kErrorSuccess.
  int ScanSectors(ScanStats* stats, u64 firstSector, const u8* data, u32 sectorCount) override;
  // Rebuilds the trees from what was sieved: platform::kErrorSuccess.
  int End_ScanFS() override;
  // Writes 1 after a Full Scan, else 0; returns 1.
  int GetFsCount(int* count) override;
  // Lists the 1-based track. platform::kErrorFunctionFailed without track information; platform::kErrorSuccess
  // otherwise, also when the track holds no UDF structures (then only the root
  // records are listed). Does nothing after a Full Scan or without a volume.
  int BuildFileList(int track) override;
  int BuildTree(KFileTree* tree) override;
  // platform::kErrorSuccess; platform::kErrorInvalidParameter without a path; platform::kErrorFunctionFailed when the
  // node cannot be opened; otherwise as KFileSystemBase::SaveStreamToFile
  // (platform::kErrorNotEnoughMemory, the creation's error, platform::kErrorCancelled, a write error).
  int RecoverFile(FileNode* node, std::string* path) override;
  IFileStream* OpenFile(FileNode* node) override;

  KFileNodeTable* GetTable() { return &m_Table; }
  // Current state, for callers and tests.
  u32 GetPartitionStart() const { return m_Map.start; }
  u32 GetPartitionLength() const { return m_Map.length; }
  u32 GetSectorBias() const { return m_Map.sectorBias; }
  u32 GetVotedStart() const { return m_nVotedStart; }
  const std::vector<u32>& GetVat() const { return m_Map.vat; }

  // Block of the partition -> absolute sector (see UdfPartitionMap::MapBlock).
  u64 MapBlock(u32 block) const { return m_Map.MapBlock(block); }

 private:
  void ResetVolumeState();

  KFileNodeTable m_Table;
  udf::UdfSectorReader m_Reader;
  udf::UdfPartitionMap m_Map;
  i32 m_nFullScan = 0;
  udf::UdfFullScanSieve m_Sieve;
  u32 m_nVotedStart = 0;
};
