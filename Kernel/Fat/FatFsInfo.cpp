#include "Kernel/Fat/FatFsInfo.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Fat/FatBytes.h"

namespace fat {

namespace {

constexpr u32 kLabelOffset = 24;
constexpr u32 kLabelBytes = 128;

}  // namespace

void EncodeFatFsInfo(const FatFsInfo& info, u8* r) {
  std::memset(r, 0, kFsInfoRecordBytes);
  WriteLe16(r + 0, info.recordSize);
  WriteLe32(r + 2, info.type);
  WriteLe16(r + 6, static_cast<u16>(info.sectorsPerCluster));
  WriteLe64(r + 8, info.startSector);
  WriteLe64(r + 16, info.totalSectors);
  const size_t labelLength = std::min(info.label.size(), kMaxLabelChars);
  std::memcpy(r + kLabelOffset, info.label.data(), labelLength);
  WriteLe32(r + 152, info.fileCount);
  WriteLe32(r + 156, info.dotDirectoryCount);
  WriteLe32(r + 160, info.score);
  WriteLe64(r + 164, info.rootStart);
  WriteLe32(r + 172, info.rootSectors);
  WriteLe32(r + 176, info.sectorsPerFat);
  WriteLe64(r + 180, info.fat1Start);
  WriteLe64(r + 188, info.fat2Start);
  WriteLe64(r + 196, info.dataStart);
  WriteLe32(r + 204, info.rootChildren);
  WriteLe32(r + 208, info.highestClusterEnd);
}

void DecodeFatFsInfo(const u8* r, FatFsInfo* info) {
  info->recordSize = ReadLe16(r + 0);
  info->type = ReadLe32(r + 2);
  info->sectorsPerCluster = static_cast<i16>(ReadLe16(r + 6));
  info->startSector = ReadLe64(r + 8);
  info->totalSectors = ReadLe64(r + 16);
  const char* label = reinterpret_cast<const char*>(r + kLabelOffset);
  info->label.assign(label, strnlen(label, kMaxLabelChars));
  info->fileCount = ReadLe32(r + 152);
  info->dotDirectoryCount = ReadLe32(r + 156);
  info->score = ReadLe32(r + 160);
  info->rootStart = ReadLe64(r + 164);
  info->rootSectors = ReadLe32(r + 172);
  info->sectorsPerFat = ReadLe32(r + 176);
  info->fat1Start = ReadLe64(r + 180);
  info->fat2Start = ReadLe64(r + 188);
  info->dataStart = ReadLe64(r + 196);
  info->rootChildren = ReadLe32(r + 204);
  info->highestClusterEnd = ReadLe32(r + 208);
}

void ToPublicFsInfo(const FatFsInfo& info, FsInfo* out) {
  u8 record[kFsInfoRecordBytes];
  EncodeFatFsInfo(info, record);
  *out = FsInfo{};
  out->recordSize = ReadLe16(record + 0);
  out->fileSystemType = ReadLe32(record + 2);
  out->sectorsPerCluster = ReadLe16(record + 6);
  out->startSector = ReadLe64(record + 8);
  out->totalSectors = ReadLe64(record + 16);
  std::memcpy(out->label, record + kLabelOffset, kLabelBytes);
  out->fileCount = ReadLe32(record + 152);
  out->dotDirectoryCount = ReadLe32(record + 156);
  out->score = ReadLe32(record + 160);
  out->reserved = record[164];
}

}  // namespace fat
