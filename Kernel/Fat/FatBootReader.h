// Boot sectors and what they give: a candidate file system, the geometry of a
// listing, the table, and the volume label. Free functions over the volume view.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatFsInfo.h"
#include "Kernel/Fat/FatGeometry.h"
#include "Kernel/Fat/FatVolumeView.h"

class IVolumeIO;
class KFatTable;

namespace fat {

// True when the sector is an acceptable FAT32 boot sector of a file system starting
// at that sector that lies on the volume; fills out, label included.
[[nodiscard]] bool ParseFat32Candidate(const FatVolumeView& view, u32 sector, const u8* bootSector,
                                       FatFsInfo* out);

// The geometry of a FAT32 file system whose boot sector lies at start, and the
// number of table entries its table holds; false (nothing written) for a boot
// sector without a sector count or a cluster size.
[[nodiscard]] bool GeometryFromBootSector(const u8* bootSector, u64 start, FatGeometry* geometry,
                                          u32* entryCount);
// The geometry and the table's entry count of a candidate; a candidate rebuilt from
// directories has no table size and spans every cluster of its sectors.
void GeometryFromFsInfo(const FatFsInfo& info, FatGeometry* geometry, u32* entryCount);

// Loads copy 1, or copy 2 when copy 1 fails its checks; afterwards the table holds a
// copy that passed both checks, or none.
void LoadFatTable(const FatVolumeView& view, const FatGeometry& geometry, KFatTable* table);

// The first volume-label entry of the listed sectors, trimmed; false when there is
// none before the end of the directory, or a read fails.
[[nodiscard]] bool ReadFatVolumeLabel(IVolumeIO* volume, const std::vector<u64>& sectors,
                                      std::string* label);

}  // namespace fat
