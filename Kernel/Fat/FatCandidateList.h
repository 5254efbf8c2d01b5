// The end of a Full Scan's candidate search: rebuilt candidates are trimmed to the
// clusters their entries reach and retyped, weak candidates dropped, and the rest
// ordered best first.
#pragma once

#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatFsInfo.h"

class KProgressClient;

namespace fat {

// True for a candidate rebuilt from "." directories: it runs to the end of the
// volume and its data area starts where it starts.
bool IsRebuiltCandidate(const FatFsInfo& info, u64 volumeSectors);

// A rebuilt candidate: its sector count becomes its cluster size times its highest
// cluster end when that stays on the volume; with more than 2 root children it turns
// FAT12 (up to 0x40000 sectors) or FAT16 (up to 0x800000); with fewer than 2 "."
// sectors it is dropped. Any other candidate is dropped when it has neither files
// nor "." sectors. The order of the rest is kept; each drop writes its trace lines.
// One pass over the list.
void TrimAndDropCandidates(std::vector<FatFsInfo>* candidates, u64 volumeSectors,
                           KProgressClient* progress);

// Descending by "." sector count, then by files counted; among equals the earlier
// candidate comes first, so position 0 is the first best candidate of the list.
void OrderCandidates(std::vector<FatFsInfo>* candidates, KProgressClient* progress);

}  // namespace fat
