// One candidate FAT file system: found from a boot sector, or rebuilt from the "."
// directories of a Full Scan. In a scan-result file it is a packed little-endian
// record of 212 bytes whose first 165 bytes are the public FsInfo record
// (FsInfoRecord.h; record size 212, sectors per cluster read as signed), its last
// byte shared with the first byte of the FAT part:
//
// 164 u64 root-directory start 172 u32 root sectors    176 u32 sectors per FAT
// 180 u64 FAT copy 1 start     188 u64 FAT copy 2      196 u64 data start
// 204 u32 root children        208 u32 highest cluster end
#pragma once

#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/FileSystem/FsInfo.h"

namespace fat {

constexpr u32 kFsInfoRecordBytes = 212;
constexpr u64 kNoSector = ~u64{0};
// The longest label a record keeps (its 128 bytes hold the NUL too).
constexpr size_t kMaxLabelChars = 127;

struct FatFsInfo {
  u16 recordSize = kFsInfoRecordBytes;
  u32 type = 0;
  i16 sectorsPerCluster = 0;
  u64 startSector = 0;
  u64 totalSectors = 0;
  std::string label;
  u32 fileCount = 0;
  u32 dotDirectoryCount = 0;
  u32 score = 0;
  // All ones in a record rebuilt from directories.
  u64 rootStart = kNoSector;
  u32 rootSectors = 0;
  u32 sectorsPerFat = 0;  // 0 in a rebuilt record
  u64 fat1Start = kNoSector;
  u64 fat2Start = kNoSector;  // also all ones with one FAT
  u64 dataStart = 0;
  u32 rootChildren = 0;  // matched directories whose ".." names cluster 0
  u32 highestClusterEnd = 0;
};

// Writes the 212-byte record.
void EncodeFatFsInfo(const FatFsInfo& info, u8* record);
// Reads a 212-byte record; the label ends at its first NUL within its 128 bytes.
void DecodeFatFsInfo(const u8* record, FatFsInfo* info);
// The first 165 bytes of the record, as the public description.
void ToPublicFsInfo(const FatFsInfo& info, FsInfo* out);

}  // namespace fat
