// Where the blocks of the partition lie on the medium: after its start (all ones
// until a partition is known), shifted by the bias of a volume whose blocks were laid
// down late, or through the table of a virtual volume.
#pragma once

#include <vector>

#include "Kernel/Base/Types.h"

namespace udf {

struct UdfPartitionMap {
  static constexpr u32 kUnknown = 0xFFFFFFFFu;

  u32 start = kUnknown;
  u32 length = kUnknown;
  u32 sectorBias = 0;
  std::vector<u32> vat;

  void Reset() { *this = UdfPartitionMap{}; }
  // The start runs of an entry are measured from: 0 while the partition is unknown.
  u64 EntryBase() const { return start == kUnknown ? 0 : start; }
  // Block of the partition -> absolute sector: through the table of a virtual volume
  // when it holds the block, else sector bias + partition start + block.
  u64 MapBlock(u32 block) const {
    if (!vat.empty() && block < vat.size()) return u64{start} + vat[block];
    return u64{sectorBias} + start + block;
  }
};

}  // namespace udf
