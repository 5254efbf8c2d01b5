/*
 * Narrows a list of file-system candidates to the plausible ones and puts the strongest in front.
 * One function corrects size and type and drops the weak, the other sorts what is left by counts
 * the first does not change. Both rewrite the caller's vector, so positions and references taken
 * before a call no longer hold after it.
 */
#include "Kernel/Fat/FatCandidateList.h"

#include <algorithm>

#include "Kernel/Base/Trace.h"
#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Progress/Progress.h"

namespace fat {

bool IsRebuiltCandidate(const FatFsInfo& info, u64 volumeSectors) {
  return info.totalSectors == volumeSectors - info.startSector && info.dataStart == info.startSector;
}

void TrimAndDropCandidates(std::vector<FatFsInfo>* candidates, u64 volumeSectors,
                           KProgressClient* progress) {
  std::vector<FatFsInfo>& list = *candidates;
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    progress->SetValue(0);
    FatFsInfo& info = list[i];
    bool drop = false;
    // Tested before the trim, because a trimmed totalSectors normally no longer reaches the end of
    // the volume and the record would then be judged by the other branch.
    if (IsRebuiltCandidate(info, volumeSectors)) {
      const u32 trimmed = static_cast<u32>(info.sectorsPerCluster) * info.highestClusterEnd;
      if (info.startSector + trimmed <= volumeSectors) info.totalSectors = trimmed;
      if (info.rootChildren > kRetypeRootChildren) {
        if (info.totalSectors <= kFat12MaxSectors) {
          info.type = kTypeFat12;
        } else if (info.totalSectors <= kFat16MaxSectors) {
          info.type = kTypeFat16;
        }
      }
      drop = info.dotDirectoryCount < 2;
    } else {
      drop = info.fileCount == 0 && info.dotDirectoryCount == 0;
    }
    if (drop) {
      TracePrint("Begin-m_FsInfoArray.erase(m_FsInfoArray.begin()+i);\n");
      TracePrint("End-m_FsInfoArray.erase(m_FsInfoArray.begin()+i);\n");
      continue;
    }
    // kept never runs ahead of i, so moving a record down cannot overwrite one still to be
    // examined; the check avoids a move onto itself.
    if (kept != i) list[kept] = std::move(info);
    ++kept;
  }
  list.resize(kept);
}

void OrderCandidates(std::vector<FatFsInfo>* candidates, KProgressClient* progress) {
  std::vector<FatFsInfo>& list = *candidates;
  for (size_t i = 0; i < list.size(); ++i) progress->SetValue(0);
  // The records are sorted through their positions, so each moves once.
  std::vector<u32> order(list.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<u32>(i);
  // The comparison reads the records in place, so none may move until the sort is done.
  std::stable_sort(order.begin(), order.end(), [&list](u32 a, u32 b) {
    if (list[a].dotDirectoryCount != list[b].dotDirectoryCount) {
      return list[a].dotDirectoryCount > list[b].dotDirectoryCount;
    }
    return list[a].fileCount > list[b].fileCount;
  });
  std::vector<FatFsInfo> ordered;
  ordered.reserve(list.size());
  for (const u32 i : order) ordered.push_back(std::move(list[i]));
  list.swap(ordered);
}

}  // namespace fat
