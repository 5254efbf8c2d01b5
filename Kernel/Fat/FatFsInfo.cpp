/*
 * Converts a FAT candidate to and from its packed record, and to the public description. The
 * shared public codec handles the front of the record and the offsets below place the FAT part
 * behind it. Both directions use the same offsets, so a changed field must change in both.
 */
#include "Kernel/Fat/FatFsInfo.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Fat/FatBytes.h"
#include "Kernel/FileSystem/FsInfoRecord.h"

namespace fat {

namespace {

// The FAT part after the public record.
constexpr u32 kRootStartAt = 164;
constexpr u32 kRootSectorsAt = 172;
constexpr u32 kSectorsPerFatAt = 176;
constexpr u32 kFat1StartAt = 180;
constexpr u32 kFat2StartAt = 188;
constexpr u32 kDataStartAt = 196;
constexpr u32 kRootChildrenAt = 204;
constexpr u32 kHighestClusterEndAt = 208;

// These tie the layout to its neighbours: the FAT part begins on the public record's reserved
// byte, and the last field, 4 bytes at 208, ends exactly at 212. A moved or widened field at
// either end stops the build.
static_assert(kRootStartAt == fsinfo::kReservedAt);
static_assert(kHighestClusterEndAt + 4 == kFsInfoRecordBytes);

FsInfo PublicPartOf(const FatFsInfo& info) {
  FsInfo out{};
  out.recordSize = info.recordSize;
  out.fileSystemType = info.type;
  out.sectorsPerCluster = static_cast<u16>(info.sectorsPerCluster);
  out.startSector = info.startSector;
  out.totalSectors = info.totalSectors;
  // out starts zeroed and at most 127 characters are copied, so the label's 128 bytes keep a
  // closing NUL.
  std::memcpy(out.label, info.label.data(), std::min(info.label.size(), kMaxLabelChars));
  out.fileCount = info.fileCount;
  out.dotDirectoryCount = info.dotDirectoryCount;
  out.score = info.score;
  return out;
}

}  // namespace

void EncodeFatFsInfo(const FatFsInfo& info, u8* r) {
  std::memset(r, 0, kFsInfoRecordBytes);
  // Must come before the FAT fields: byte 164 belongs to both parts, and the low byte of rootStart
  // has to be the one that stays.
  EncodeFsInfo(PublicPartOf(info), r);
  WriteLe64(r + kRootStartAt, info.rootStart);
  WriteLe32(r + kRootSectorsAt, info.rootSectors);
  WriteLe32(r + kSectorsPerFatAt, info.sectorsPerFat);
  WriteLe64(r + kFat1StartAt, info.fat1Start);
  WriteLe64(r + kFat2StartAt, info.fat2Start);
  WriteLe64(r + kDataStartAt, info.dataStart);
  WriteLe32(r + kRootChildrenAt, info.rootChildren);
  WriteLe32(r + kHighestClusterEndAt, info.highestClusterEnd);
}

// Values are taken as stored, without range checks; FatCandidateFitsMedium is the test for those.
void DecodeFatFsInfo(const u8* r, FatFsInfo* info) {
  FsInfo common{};
  DecodeFsInfo(r, &common);
  info->recordSize = common.recordSize;
  info->type = common.fileSystemType;
  // Undoes the unsigned cast made when encoding: -1 is stored as 0xFFFF and comes back as -1.
  info->sectorsPerCluster = static_cast<i16>(common.sectorsPerCluster);
  info->startSector = common.startSector;
  info->totalSectors = common.totalSectors;
  info->label.assign(common.label, strnlen(common.label, kMaxLabelChars));
  info->fileCount = common.fileCount;
  info->dotDirectoryCount = common.dotDirectoryCount;
  info->score = common.score;
  info->rootStart = ReadLe64(r + kRootStartAt);
  info->rootSectors = ReadLe32(r + kRootSectorsAt);
  info->sectorsPerFat = ReadLe32(r + kSectorsPerFatAt);
  info->fat1Start = ReadLe64(r + kFat1StartAt);
  info->fat2Start = ReadLe64(r + kFat2StartAt);
  info->dataStart = ReadLe64(r + kDataStartAt);
  info->rootChildren = ReadLe32(r + kRootChildrenAt);
  info->highestClusterEnd = ReadLe32(r + kHighestClusterEndAt);
}

// Goes through a temporary record, so the result matches what decoding a stored record gives.
void ToPublicFsInfo(const FatFsInfo& info, FsInfo* out) {
  u8 record[kFsInfoRecordBytes];
  EncodeFatFsInfo(info, record);
  *out = FsInfo{};
  DecodeFsInfo(record, out);
}

}  // namespace fat
