// The Quick Scan walk of one data track: anchor, volume descriptor sequences, virtual
// allocation table, file set descriptor, and the directory tree from the root.
// Directories are listed from a queue, not by recursion, and a directory whose entry
// was listed once is not listed again.
#pragma once

#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Stream/KExtentList.h"
#include "Kernel/Udf/UdfPartitionMap.h"
#include "Kernel/Udf/UdfVolumeDescriptors.h"

struct FileNode;
class KFileNodeTable;
class KProgressClient;

namespace udf {

class UdfSectorReader;

// How a Quick Scan of a track went: the track could not be asked about, it holds no
// usable UDF structures, or its tree was listed.
enum class [[nodiscard]] UdfMountResult { kNoTrackInfo, kNothingFound, kListed };

class UdfTrackReader {
 public:
  // Quick Scan ids: FE sector + this.
  static constexpr u32 kQuickScanIdOffset = 4096;

  // The walk fills map (partition, bias, the table of a virtual volume) and records
  // in table, whose records 0 and 1 the caller made.
  UdfTrackReader(UdfSectorReader* reader, UdfPartitionMap* map, KFileNodeTable* table, KProgressClient* progress);

  // Lists the 1-based track.
  UdfMountResult MountUdf(int track);

 private:
  // A directory found by the walk and waiting to be listed.
  struct PendingDirectory {
    FileNode* record = nullptr;
    u64 feSector = 0;  // where its file entry lies
    KExtentList extents;
    std::vector<u8> embedded;
    bool isEmbedded = false;
    u64 size = 0;
    int depth = 0;
  };
  enum class FileSetSearch { kFound, kReadFailed, kNotFound };

  bool ReadAnchor(u64 trackStart, UdfAnchor* anchor);
  // The partition and logical volume descriptors of the main sequence, then of the
  // reserve, until both have been seen.
  bool FindVolumeDescriptors(const UdfAnchor& anchor, UdfPartitionInfo* partition, UdfLogicalVolumeInfo* volume);
  void ReadVirtualTable(i64 trackStart, i64 trackLength, const UdfLogicalVolumeInfo& volume);
  bool ReadVat(u64 sector, const u8* lvIdentifier);
  FileSetSearch FindFileSet(const UdfAnchor& anchor, const UdfLogicalVolumeInfo& volume, UdfFileSetInfo* fileSet);
  void ListRoot(const UdfLogicalVolumeInfo& volume, const UdfFileSetInfo& fileSet);
  // Fills the record's size and time from its entry and queues it when it is a
  // directory; false when the entry cannot be read or memory runs out.
  bool ReadFileEntry(u64 sector, u32 sectors, FileNode* record, int depth);
  void ListPendingDirectories();
  bool ReadDirectory(const PendingDirectory& directory);
  void ParseFids(const u8* data, u64 length, const FileNode* parent, int depth);

  UdfSectorReader* m_pReader;
  UdfPartitionMap* m_pMap;
  KFileNodeTable* m_pTable;
  KProgressClient* m_pProgress;
  std::vector<PendingDirectory> m_Pending;
};

}  // namespace udf
