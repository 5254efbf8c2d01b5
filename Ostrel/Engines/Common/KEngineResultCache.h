// The results a shared engine keeps for the last block it scanned, keyed by that
// block's first sector, so that the engine's other proxies asked about the same block
// are answered without a second scan.
#pragma once

#include <cstdint>
#include <vector>

#include "RawFoundFile.h"

class KEngineResultCache {
 public:
  // No block cached: the key is all ones, so even a block at sector 0 is scanned.
  static constexpr uint64_t kNoBlock = UINT64_MAX;

  void Reset();
  // True when the results of the block starting at firstSector are held.
  bool Holds(uint64_t firstSector) const { return m_u64Key == firstSector; }
  // Forgets the previous block's results and keys the cache to a new block.
  void Rekey(uint64_t firstSector);
  void Append(uint64_t startSector, int64_t size, int32_t kind);
  // Adds every result of the kind to the sink, in discovery order.
  void ReportKind(IRawFoundFileSink* sink, int32_t kind) const;

  uint64_t GetKey() const { return m_u64Key; }
  const std::vector<RawKindedFoundFile>& GetResults() const { return m_Results; }
  // Blocks scanned since the engine came into being; tests read it to see that one
  // block costs one scan however many proxies ask.
  uint64_t GetBlocksScanned() const { return m_u64BlocksScanned; }

 private:
  uint64_t m_u64Key = kNoBlock;
  std::vector<RawKindedFoundFile> m_Results;
  uint64_t m_u64BlocksScanned = 0;
};
