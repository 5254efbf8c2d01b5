// The packed little-endian layout of FsInfo in a scan-result file (165 bytes), kept
// in one place: the Deep Scan reader stores it as it is, the FAT reader's 212-byte
// candidate record begins with it.
//
//   0 u16 record size      2 u32 type            6 u16 sectors per cluster
//   8 u64 first sector    16 u64 sectors         24 char[128] label
// 152 u32 files counted  156 u32 "." sectors    160 u32 score
// 164 u8 reserved
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/FileSystem/FsInfo.h"

namespace fsinfo {

constexpr u32 kRecordSizeAt = 0;
constexpr u32 kTypeAt = 2;
constexpr u32 kSectorsPerClusterAt = 6;
constexpr u32 kStartSectorAt = 8;
constexpr u32 kTotalSectorsAt = 16;
constexpr u32 kLabelAt = 24;
constexpr u32 kLabelBytes = 128;
constexpr u32 kFileCountAt = 152;
constexpr u32 kDotDirectoriesAt = 156;
constexpr u32 kScoreAt = 160;
constexpr u32 kReservedAt = 164;

}  // namespace fsinfo

// Writes the kFsInfoPublicSize bytes of the record.
void EncodeFsInfo(const FsInfo& info, u8* out);
// Reads kFsInfoPublicSize bytes; the label always ends within its 128 bytes.
void DecodeFsInfo(const u8* in, FsInfo* info);
