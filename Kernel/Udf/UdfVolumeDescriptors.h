// The descriptors that lead from a track's anchor to its root directory: the anchor
// volume descriptor pointer, the partition and logical volume descriptors of the
// volume descriptor sequences, and the file set descriptor.
#pragma once

#include <span>
#include <string>

#include "Kernel/Base/Types.h"
#include "Kernel/Udf/UdfConstants.h"

namespace udf {

struct UdfAnchor {
  u32 mainLength = 0;  // bytes
  u32 mainLocation = 0;
  u32 reserveLength = 0;
  u32 reserveLocation = 0;
};

struct UdfPartitionInfo {
  u32 start = 0;
  u32 length = 0;
};

struct UdfLogicalVolumeInfo {
  // The logical volume identifier as recorded, and decoded.
  u8 identifier[kLvIdentifierBytes] = {};
  std::string name;
  u32 blockSize = 0;
  u32 fileSetLength = 0;
  u32 fileSetBlock = 0;
  // "Virtual Partition" occurs, in any case, somewhere in the descriptor's sector.
  bool isVirtual = false;
};

struct UdfFileSetInfo {
  u32 rootLength = 0;
  u32 rootBlock = 0;
};

// Each takes the sector that holds the descriptor and answers 1 when it is a sound
// descriptor of its kind (tag checksum, version, CRC), else 0.
int ParseAnchor(std::span<const u8> sector, UdfAnchor* out);
int ParsePartitionDescriptor(std::span<const u8> sector, UdfPartitionInfo* out);
int ParseLogicalVolumeDescriptor(std::span<const u8> sector, UdfLogicalVolumeInfo* out);
int ParseFileSetDescriptor(std::span<const u8> sector, UdfFileSetInfo* out);

}  // namespace udf
