// The public description of one file system found on a medium. The FAT reader's full
// 212-byte record begins with it; the Deep Scan reader stores it in its state record.
#pragma once

#include "Kernel/Base/Types.h"

#pragma pack(push, 1)
struct FsInfo {
  u16 recordSize;        // 165 here, 212 in the FAT reader's record
  u32 fileSystemType;    // a partition type code: 1 FAT12, 6 FAT16, 11 FAT32
  u16 sectorsPerCluster;
  u64 startSector;
  u64 totalSectors;
  char label[128];
  u32 fileCount;
  u32 dotDirectoryCount;  // sectors holding a "." directory entry
  u32 score;
  u8 reserved;
};
#pragma pack(pop)
static_assert(sizeof(FsInfo) == 165);

constexpr u16 kFsInfoPublicSize = 165;
