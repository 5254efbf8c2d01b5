// Bounds on the values of a FAT state record read back from a scan-result file. The
// file is untrusted: a record is taken only when every sector, count and size in it
// could describe a file system on a medium of the given size, so that the listing's
// arithmetic on them neither overflows nor asks for absurd buffers.
#pragma once

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/Fat/FatGeometry.h"

namespace fat {

// The largest medium the reader addresses: the Full Scan notes sectors in 32 bits.
constexpr u64 kMaxMediumSectors = u64{1} << 32;
// The largest root directory a FAT12 or FAT16 file system can have (65,535 entries of
// 32 bytes) in 2048-byte sectors, and the largest table (2^28 FAT32 entries).
constexpr u64 kMaxRootSectors = 1024;
constexpr u64 kMaxSectorsPerFat = (u64{1} << 28) * 4 / 2048;

// A candidate whose cluster size is one a file system uses (or 0, taken as 1), and
// whose sectors, starts and lengths lie on a medium of mediumSectors sectors.
bool FatCandidateFitsMedium(const FatFsInfo& info, u64 mediumSectors);

// The same for the geometry a reader keeps between a listing and the opening of
// found files.
bool FatGeometryFitsMedium(const FatGeometry& geometry, u64 mediumSectors);

}  // namespace fat
