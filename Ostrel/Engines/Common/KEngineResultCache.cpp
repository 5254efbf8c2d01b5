#include "Engines/Common/KEngineResultCache.h"

#include <new>

void KEngineResultCache::Reset() {
  m_u64Key = kNoBlock;
  m_Results.clear();
}

void KEngineResultCache::Rekey(uint64_t firstSector) {
  m_Results.clear();
  m_u64Key = firstSector;
  ++m_u64BlocksScanned;
}

void KEngineResultCache::Append(uint64_t startSector, int64_t size, int32_t kind) {
  RawKindedFoundFile file;
  file.startSector = startSector;
  file.size = size;
  file.kind = kind;
  try {
    m_Results.push_back(file);
  } catch (const std::bad_alloc&) {
    // Out of memory the result is lost; the scan goes on.
  }
}

void KEngineResultCache::ReportKind(IRawFoundFileSink* sink, int32_t kind) const {
  if (!sink) return;
  for (const RawKindedFoundFile& file : m_Results) {
    // The host reads only the leading RawFoundFile of the record.
    if (file.kind == kind) sink->AddFoundFile(&file);
  }
}
