/*
 * Finds compound documents by their signature at sector starts and keeps a block's results, so
 * that requests for different kinds can share one scan. ScanFor and ScanThisFileType both go
 * through ScanIntoCache, which scans only when the cache does not already hold the block's first
 * sector. For each match ExamineCandidate has a parser classify and size the file and appends the
 * outcome; only ScanFor passes results on to a sink.
 */
#include "Engines/Ole/KCompoundFileType.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Engines/Ole/CompoundDocumentFormat.h"
#include "Engines/Ole/CompundDocumentParser.h"

KCompoundFileType& KCompoundFileType::Instance() {
  static KCompoundFileType engine;
  return engine;
}

int32_t KCompoundFileType::Initiate() noexcept {
  Reset();
  return 1;
}

int32_t KCompoundFileType::ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink*) noexcept {
  ScanIntoCache(block);
  return 0;
}

void KCompoundFileType::Reset() {
  m_Cache.Reset();
  m_bInFile = 0;
  m_u64StartSector = 0;
}

void KCompoundFileType::ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind) {
  ScanIntoCache(block);
  m_Cache.ReportKind(sink, kind);
}

void KCompoundFileType::ScanIntoCache(const RawScanBlock* block) {
  if (!block || m_Cache.Holds(block->firstSector)) return;
  m_Cache.Rekey(block->firstSector);
  ScanBlock(block);
}

void KCompoundFileType::ScanBlock(const RawScanBlock* block) {
  // The sector must be longer than the signature, so the compare below stays inside it.
  if (!block->data || block->sectorSize <= sizeof(compound::kSignature)) return;
  for (int32_t i = 0; i < block->sectorCount; ++i) {
    const uint8_t* sector = block->data + static_cast<uint64_t>(i) * block->sectorSize;
    if (std::memcmp(sector, compound::kSignature, sizeof(compound::kSignature)) != 0) continue;
    ExamineCandidate(block, block->firstSector + static_cast<uint64_t>(i));
  }
}

void KCompoundFileType::ExamineCandidate(const RawScanBlock* block, uint64_t startSector) {
  m_bInFile = 1;
  m_u64StartSector = startSector;
  // ScanThisFileType is noexcept, so a bad_alloc that got past this block would end the program.
  try {
    auto parser = std::make_unique<CompundDocumentParser>(block, startSector);
    const int32_t kind = parser->Classify();
    const uint64_t estimate = parser->GetSizeEstimate();
    if (estimate >= static_cast<uint64_t>(kMinReportedSize)) {
      // An estimate of 0x80000000 is cached as 0x7FFFFFFF, while one of 1023 never gets here.
      m_Cache.Append(startSector, static_cast<int64_t>(std::min<uint64_t>(estimate, kMaxFileSize)), kind);
    }
  } catch (const std::bad_alloc&) {
    // A candidate whose tables cannot be held is dropped.
  }
  m_bInFile = 0;
}
