/*
 * Converts an FsInfo to and from its 165-byte little-endian record, field by field, so the numbers
 * come out the same whatever the byte order of the machine. Neither direction checks a length: the
 * caller's buffer must hold kFsInfoPublicSize bytes.
 */
#include "Kernel/FileSystem/FsInfoRecord.h"

#include <cstring>

#include "Kernel/Base/ByteOrder.h"

using namespace fsinfo;

// Both label copies move kLabelBytes, so an array of another size would be overrun or cut.
static_assert(sizeof(FsInfo::label) == kLabelBytes);
static_assert(kReservedAt + 1 == kFsInfoPublicSize);

void EncodeFsInfo(const FsInfo& info, u8* out) {
  std::memset(out, 0, kFsInfoPublicSize);
  WriteLe16(out + kRecordSizeAt, info.recordSize);
  WriteLe32(out + kTypeAt, info.fileSystemType);
  WriteLe16(out + kSectorsPerClusterAt, info.sectorsPerCluster);
  WriteLe64(out + kStartSectorAt, info.startSector);
  WriteLe64(out + kTotalSectorsAt, info.totalSectors);
  std::memcpy(out + kLabelAt, info.label, kLabelBytes);
  WriteLe32(out + kFileCountAt, info.fileCount);
  WriteLe32(out + kDotDirectoriesAt, info.dotDirectoryCount);
  WriteLe32(out + kScoreAt, info.score);
  out[kReservedAt] = info.reserved;
}

void DecodeFsInfo(const u8* in, FsInfo* info) {
  info->recordSize = ReadLe16(in + kRecordSizeAt);
  info->fileSystemType = ReadLe32(in + kTypeAt);
  info->sectorsPerCluster = ReadLe16(in + kSectorsPerClusterAt);
  info->startSector = ReadLe64(in + kStartSectorAt);
  info->totalSectors = ReadLe64(in + kTotalSectorsAt);
  std::memcpy(info->label, in + kLabelAt, kLabelBytes);
  // The stored label may fill all 128 bytes without a terminator; at most 127 characters survive.
  info->label[kLabelBytes - 1] = '\0';
  info->fileCount = ReadLe32(in + kFileCountAt);
  info->dotDirectoryCount = ReadLe32(in + kDotDirectoriesAt);
  info->score = ReadLe32(in + kScoreAt);
  info->reserved = in[kReservedAt];
}
