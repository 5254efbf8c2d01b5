// What the Full Scan keeps of the sectors it sieves: the file entries it accepted,
// the sectors that start a run of file identifier descriptors, and the votes for
// where the partition starts.
#pragma once

#include <unordered_map>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Stream/KExtentList.h"
#include "Kernel/Udf/UdfConstants.h"

// One accepted file entry.
// The data start of an entry with no recorded data of its own.
constexpr u32 kNoDataStart = 0xFFFFFFFFu;

struct UdfFoundEntry {
  // Its data lies inside the entry and begins with a sound identifier descriptor.
  i32 embeddedDir = 0;
  // Its data lies inside the entry and is not such a directory.
  i32 embeddedFile = 0;
  // Read as a directory, or picked for a descriptor.
  i32 used = 0;
  // Its position in data-start order once the rebuild has sorted the entries.
  i32 index = 0;
  u32 tagLocation = 0;  // the entry's logical block
  u32 ownSector = 0;    // where it was found
  // The logical block of its first run of recorded data; its own sector when the data
  // is embedded; kNoDataStart when it has neither.
  u32 dataStart = kNoDataStart;
  u64 modified = 0;  // 100 ns units since 1601, no time-zone conversion
  u64 size = 0;      // the information length
  u64 uniqueId = 0;
  u8 fileType = 0;   // of its ICB tag
  KExtentList extents;

  // The rebuild's own bookkeeping: the entry's position among the entries ordered
  // by own sector, the number of the root it is (0: not a root), and whether it holds
  // a session's virtual allocation table.
  u32 ownPosition = 0;
  u32 rootNumber = 0;
  bool allocationTable = false;

  // Its data are identifier descriptors, whether they lie in the entry or in runs.
  bool IsDirectory() const { return embeddedDir != 0 || fileType == udf::kFileTypeDirectory; }
};

// A sector whose first bytes are identifier descriptors, or one that holds them
// further on.
struct UdfFidRun {
  u32 sector = 0;    // absolute
  u32 icbBlock = 0;  // the ICB block of the first descriptor: normally the parent
  u32 embedded = 0;  // 1 when the descriptors lie inside a file entry
  // 1 when the sector opens inside a descriptor begun in the sector before: the run
  // goes on with a directory whose first sector lies earlier, and its first
  // descriptor names no parent.
  u32 continued = 0;
};

struct UdfPartitionVote {
  u32 candidate = 0;  // a sector number minus the tag location of a descriptor there
  u32 votes = 0;
};

// The votes in the order their candidates first appeared, with a hashed index so
// that each vote costs the same however many candidates there are.
class UdfVoteTally {
 public:
  // Adds one vote for candidate. false when memory runs out.
  bool Vote(u32 candidate);
  // The candidate with the most votes, the earliest on a tie; 0 without votes.
  u32 Winner() const;
  const std::vector<UdfPartitionVote>& Votes() const { return m_Votes; }
  void Clear();

 private:
  std::vector<UdfPartitionVote> m_Votes;
  std::unordered_map<u32, size_t> m_Positions;
};
