// The Full Scan's sieve: keeps the file entries, the sectors that start a run of
// identifier descriptors or hold one further on, and the partition descriptor of every
// sector of the medium, and votes on where the partition starts.
#pragma once

#include <span>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Udf/UdfFullScanRecords.h"

struct ScanStats;

namespace udf {

class UdfFullScanSieve {
 public:
  void Clear();
  // bytes runs from the sector to the end of its chunk: a descriptor that starts in
  // the sector may be followed by another that starts further on.
  void SieveSector(ScanStats* stats, u32 sector, std::span<const u8> bytes);

  // The partition start the scan found: the first partition descriptor's, else the
  // one most descriptors voted for (0 without either).
  u32 PartitionStart() const { return m_nPdStart != 0 ? m_nPdStart : VotedStart(); }
  u32 VotedStart() const { return m_Votes.Winner(); }
  // What the rebuild takes over; the sieve keeps nothing of it.
  std::vector<UdfFoundEntry> TakeEntries() { return std::move(m_Entries); }
  std::vector<UdfFidRun> TakeRuns() { return std::move(m_Runs); }

 private:
  void AcceptFileEntry(ScanStats* stats, u32 sector, std::span<const u8> bytes);
  void AcceptFid(u32 sector, std::span<const u8> bytes, u32 fidLength, u32 tagLocation, u32 icbBlock);
  void AcceptContinuedRun(u32 sector, std::span<const u8> bytes);

  std::vector<UdfFidRun> m_Runs;
  std::vector<UdfFoundEntry> m_Entries;
  UdfVoteTally m_Votes;
  u32 m_nPdStart = 0;
};

}  // namespace udf
