// Helpers of the FAT reader's tests: hand-built boot sectors, tables and directory
// entries where no tool makes the structure, a Full Scan driver, and the paths of a
// built tree.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/support/TestImageVolume.h"
#include "Kernel/Fat/KFatFileSystem.h"
#include "Kernel/FileSystem/ScanStats.h"
#include "Kernel/FileTree/FileTree.h"

namespace fattest {

using Bytes = std::vector<u8>;
using testsupport::TestImageVolume;

// A plausible time stamp: 2020-06-15 12:30:10.
constexpr u16 kDate = (40 << 9) | (6 << 5) | 15;
constexpr u16 kTime = (12 << 11) | (30 << 5) | 5;

// A short entry; name11 is the 11 name bytes, padded with spaces.
Bytes ShortEntry(const std::string& name11, u8 attributes, u32 cluster, u32 size, u16 date = kDate,
                 u16 time = kTime);
// The checksum of a short entry's 11 name bytes that its long-name parts carry.
u8 ShortNameChecksum(const Bytes& shortEntry);
// The long-name parts of name in the order they lie on disc (last part first), each
// carrying checksum; a deleted name has 0xE5 in place of every sequence number.
std::vector<Bytes> LongNameParts(const std::u16string& name, bool deleted = false, u8 checksum = 0);
// The "." and ".." entries of a directory at cluster whose parent is parent.
std::vector<Bytes> DotEntries(u32 cluster, u32 parent);
Bytes Join(const std::vector<Bytes>& pieces);

struct Fat32Params {
  u16 bytesPerSector = 2048;
  u8 sectorsPerCluster = 1;
  u16 reservedSectors = 32;
  u8 fatCount = 2;
  u16 totalSectors16 = 0;
  u32 totalSectors32 = 4096;
  u16 sectorsPerFat16 = 0;
  u32 sectorsPerFat32 = 4;
  u32 rootCluster = 2;
};
// A FAT32 boot sector (2048 bytes, fields in the first 512).
Bytes Fat32BootSector(const Fat32Params& params);

// A FAT32 file system written into a test volume by hand: boot sector and backup,
// both table copies and directory clusters.
class HandFat32 {
 public:
  HandFat32(TestImageVolume* volume, u64 start, const Fat32Params& params = {});
  void WriteBootSectors(bool backup = true);
  // Both copies, or copy 1 or 2 alone.
  void SetFat(u32 cluster, u32 value, int copy = 0);
  // A chain over the clusters given, ending with an end mark.
  void Chain(const std::vector<u32>& clusters, int copy = 0);
  u64 ClusterSector(u32 cluster) const;
  void WriteAt(u32 cluster, u32 offset, const Bytes& bytes);
  void WriteEntries(u32 cluster, const std::vector<Bytes>& entries);

  u64 start;
  u64 fat1;
  u64 fat2;
  u64 dataStart;
  Fat32Params params;

 private:
  TestImageVolume* m_pVolume;
};

// The engine's sector pass in chunks of 16 sectors over every chunk that may hold data
// (or every chunk of the volume); stats get the pass's counts. Sectors of zeros match nothing, so both passes give the same result.
void RunFullScan(KFatFileSystem* fs, TestImageVolume* volume, ScanStats* stats, bool everySector = false);

// Every node of the tree below its root by path ("/Folder/file"), folders included.
std::map<std::string, FileNode*> TreePaths(KFileTree* tree);
// Every node of the reader's table by name.
std::vector<FileNode*> NodesNamed(KFatFileSystem* fs, const std::string& name);

// Recovers the node to a new file in folder and returns its bytes; result receives
// RecoverFile's answer.
Bytes RecoverBytes(KFatFileSystem* fs, FileNode* node, const std::string& folder, int* result);

}  // namespace fattest
