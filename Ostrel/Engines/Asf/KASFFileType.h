// The ASF engine: finds ASF Header Objects at sector starts, takes the file size from
// the File Properties Object and whether audio or video streams are declared from the
// Stream Properties Objects, and keeps the block's results for its three proxies.
#pragma once

#include <cstdint>

#include "Engines/Common/KEngineResultCache.h"
#include "Engines/Common/KRawEngineType.h"

enum AsfKind : int32_t {
  kAsfKindAudio = 1,  // wma
  kAsfKindVideo = 2,  // wmv
  kAsfKindOther = 3,  // asf
};

class KASFFileType final : public KRawEngineType {
 public:
  static constexpr int64_t kMaxFileSize = 0x7FFFFFFF;
  static constexpr int64_t kMinReportedSize = 256;

  static KASFFileType& Instance();

  KASFFileType() : KRawEngineType("ASF(wma/wmv)", "asf") {}

  int32_t Initiate() noexcept override;
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override;

  void Reset();
  void ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind);

  const KEngineResultCache& GetCache() const { return m_Cache; }
  // Header objects walked since the engine came into being.
  uint64_t GetObjectsWalked() const { return m_u64ObjectsWalked; }

 private:
  void ScanIntoCache(const RawScanBlock* block);
  void ExamineCandidate(const RawScanBlock* block, uint64_t startSector);

  int32_t m_bInFile = 0;
  uint64_t m_u64StartSector = 0;
  KEngineResultCache m_Cache;
  uint64_t m_u64ObjectsWalked = 0;
};
