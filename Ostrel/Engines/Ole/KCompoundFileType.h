// The compound-document engine: finds compound-document headers at sector starts,
// estimates each file's size from its tables and directory, tells Word, Excel,
// PowerPoint, Visio, Project and Publisher files apart by their stream names, and keeps
// the block's results for its six proxies.
#pragma once

#include <cstdint>

#include "Engines/Common/KEngineResultCache.h"
#include "Engines/Common/KRawEngineType.h"

enum CompoundKind : int32_t {
  kCompoundKindOther = 1,  // kept, reported by no proxy
  kCompoundKindWord = 2,
  kCompoundKindExcel = 3,
  kCompoundKindPowerPoint = 4,
  kCompoundKindVisio = 5,
  kCompoundKindProject = 6,
  kCompoundKindPublisher = 7,
};

class KCompoundFileType final : public KRawEngineType {
 public:
  class CompundDocumentParser;

  static constexpr int64_t kMaxFileSize = 0x7FFFFFFF;
  // Smaller estimates are not reported.
  static constexpr int64_t kMinReportedSize = 1024;

  // The plug-in's one engine, made on first use and destroyed with the plug-in.
  static KCompoundFileType& Instance();

  KCompoundFileType() : KRawEngineType("Compound document", "ole") {}

  // Empties the cache; 1.
  int32_t Initiate() noexcept override;
  // Scans the block into the cache without reporting.
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override;

  void Reset();
  // Scans the block unless its results are cached, then reports the results of kind.
  void ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind);

  const KEngineResultCache& GetCache() const { return m_Cache; }

 private:
  void ScanIntoCache(const RawScanBlock* block);
  void ScanBlock(const RawScanBlock* block);
  void ExamineCandidate(const RawScanBlock* block, uint64_t startSector);

  int32_t m_bInFile = 0;
  uint64_t m_u64StartSector = 0;
  KEngineResultCache m_Cache;
};
