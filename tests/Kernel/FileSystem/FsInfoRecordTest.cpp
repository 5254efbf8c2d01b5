// The public file-system description's packed layout, and the FAT candidate record
// that begins with it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/FileSystem/FsInfoRecord.h"

namespace {

// The bytes within each wide number differ, so a swapped or shifted byte shows up in the
// comparison.
FsInfo Sample() {
  FsInfo info{};
  info.recordSize = kFsInfoPublicSize;
  info.fileSystemType = 11;
  info.sectorsPerCluster = 0x8001;
  info.startSector = 0x0102030405060708ull;
  info.totalSectors = 0x1112131415161718ull;
  std::strcpy(info.label, "VOLUME");
  info.fileCount = 0xA1A2A3A4;
  info.dotDirectoryCount = 7;
  info.score = 1010;
  info.reserved = 0x5A;
  return info;
}

}  // namespace

TEST(FsInfoRecord, PutsEachFieldAtItsOffsetLittleEndian) {
  // The 0xEE fill makes a byte the encoder skips stand out where zero is expected.
  std::vector<u8> record(kFsInfoPublicSize, 0xEE);
  EncodeFsInfo(Sample(), record.data());
  // Fields follow each other without padding: the label takes 128 bytes from 24 to 152, and the
  // one byte at 164 ends the 165-byte record. The score 1010 is 0x3F2, stored as F2 03 00 00.
  const std::vector<std::pair<size_t, std::vector<u8>>> expected = {
      {0, {165, 0}},
      {2, {11, 0, 0, 0}},
      {6, {0x01, 0x80}},
      {8, {8, 7, 6, 5, 4, 3, 2, 1}},
      {16, {0x18, 0x17, 0x16, 0x15, 0x14, 0x13, 0x12, 0x11}},
      {24, {'V', 'O', 'L', 'U', 'M', 'E', 0}},
      {152, {0xA4, 0xA3, 0xA2, 0xA1}},
      {156, {7, 0, 0, 0}},
      {160, {0xF2, 0x03, 0, 0}},
      {164, {0x5A}},
  };
  for (const auto& [offset, bytes] : expected) {
    EXPECT_EQ(std::vector<u8>(record.begin() + static_cast<long>(offset),
                              record.begin() + static_cast<long>(offset + bytes.size())),
              bytes)
        << offset;
  }
}

TEST(FsInfoRecord, RoundTripsAndEndsTheLabelWithinItsBytes) {
  FsInfo info = Sample();
  // With no NUL in the source, a plain copy would let strlen run past the array. The last label
  // byte is given up for the terminator, hence the expected length of sizeof - 1.
  std::memset(info.label, 'X', sizeof(info.label));  // no terminating NUL
  u8 record[kFsInfoPublicSize];
  EncodeFsInfo(info, record);
  FsInfo back{};
  DecodeFsInfo(record, &back);
  EXPECT_EQ(back.startSector, info.startSector);
  EXPECT_EQ(back.totalSectors, info.totalSectors);
  EXPECT_EQ(back.sectorsPerCluster, info.sectorsPerCluster);
  EXPECT_EQ(back.fileCount, info.fileCount);
  EXPECT_EQ(back.reserved, info.reserved);
  EXPECT_EQ(std::strlen(back.label), sizeof(back.label) - 1);
}

TEST(FsInfoRecord, TheFatRecordBeginsWithThePublicOne) {
  fat::FatFsInfo info;
  info.type = 6;
  info.sectorsPerCluster = 4;
  info.startSector = 63;
  info.totalSectors = 100000;
  info.label = "DISK";
  info.fileCount = 12;
  info.rootStart = 0x1234;
  u8 fatRecord[fat::kFsInfoRecordBytes];
  fat::EncodeFatFsInfo(info, fatRecord);
  FsInfo visible{};
  fat::ToPublicFsInfo(info, &visible);
  u8 publicRecord[kFsInfoPublicSize];
  EncodeFsInfo(visible, publicRecord);
  // Only the public length is compared, as the FAT record may go on after it.
  EXPECT_EQ(std::memcmp(fatRecord, publicRecord, kFsInfoPublicSize), 0);
  // The size field states the length of the full FAT record even in the public form; otherwise the
  // first two bytes of the records would differ.
  EXPECT_EQ(visible.recordSize, fat::kFsInfoRecordBytes);
  EXPECT_STREQ(visible.label, "DISK");
}
