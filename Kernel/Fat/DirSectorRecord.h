// A directory sector noted by the Full Scan, in the order met on the medium. In a
// scan-result file it is 9 packed little-endian bytes: u8 kind (1 "." directory
// sector, 0 directory-like), u32 sector, u32 first cluster named by the "." entry.
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatBytes.h"

namespace fat {

constexpr u32 kDirSectorRecordBytes = 9;

struct DirSectorRecord {
  u8 isDot = 0;
  u32 sector = 0;
  u32 cluster = 0;  // 0 for a directory-like sector
};

inline void EncodeDirSectorRecord(const DirSectorRecord& record, u8* out) {
  out[0] = record.isDot;
  WriteLe32(out + 1, record.sector);
  WriteLe32(out + 5, record.cluster);
}

inline DirSectorRecord DecodeDirSectorRecord(const u8* in) {
  DirSectorRecord record;
  record.isDot = in[0];
  record.sector = ReadLe32(in + 1);
  record.cluster = ReadLe32(in + 5);
  return record;
}

}  // namespace fat
