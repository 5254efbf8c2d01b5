// A directory sector noted by the Full Scan, in the order met on the medium. In a
// scan-result file it is 9 packed little-endian bytes: u8 kind (1 "." directory
// sector, 0 directory-like), u32 sector, u32 first cluster named by the "." entry.
#pragma once

#include "Kernel/Base/Types.h"

namespace fat {

constexpr u32 kDirSectorRecordBytes = 9;

struct DirSectorRecord {
  u8 isDot = 0;
  u32 sector = 0;
  u32 cluster = 0;  // 0 for a directory-like sector
};

inline void EncodeDirSectorRecord(const DirSectorRecord& record, u8* out) {
  out[0] = record.isDot;
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<u8>(record.sector >> (8 * i));
  for (int i = 0; i < 4; ++i) out[5 + i] = static_cast<u8>(record.cluster >> (8 * i));
}

inline DirSectorRecord DecodeDirSectorRecord(const u8* in) {
  DirSectorRecord record;
  record.isDot = in[0];
  for (int i = 0; i < 4; ++i) record.sector |= u32{in[1 + i]} << (8 * i);
  for (int i = 0; i < 4; ++i) record.cluster |= u32{in[5 + i]} << (8 * i);
  return record;
}

}  // namespace fat
