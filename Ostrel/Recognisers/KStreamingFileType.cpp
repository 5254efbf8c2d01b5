/*
 * Runs each sector of a block through a header test and then, while a file is open, an end-marker
 * search. A verdict either reports and closes the file at once or leaves it open, and later
 * sectors add to its accumulated size until the marker or the next header ends it. The open state
 * outlives a call, so a file may span blocks; its size is right only if sectors arrive in order
 * without gaps.
 */
#include "Recognisers/KStreamingFileType.h"

#include <algorithm>
#include <cstring>

int64_t FindEndMarker(const SectorView& sector, const EndMarker& marker) {
  const uint64_t length = marker.bytes.size();
  if (length == 0 || !sector.data()) return -1;
  // Offsets x with x + testLength < size; the marker itself must fit as well.
  const uint64_t size = sector.size();
  // Both limits become one last offset: with 512-byte sectors and a marker of 8 bytes and
  // testLength 8, reach is 9 and last is 503, since 503 + 8 < 512.
  const uint64_t reach = std::max<uint64_t>(uint64_t(marker.testLength) + 1, length);
  if (size < reach) return -1;
  const uint64_t last = size - reach;
  const uint8_t* data = sector.data();
  const int first = static_cast<uint8_t>(marker.bytes[0]);
  for (uint64_t x = 0; x <= last;) {
    const void* hit = std::memchr(data + x, first, last - x + 1);
    if (!hit) break;
    x = static_cast<uint64_t>(static_cast<const uint8_t*>(hit) - data);
    if (std::memcmp(data + x, marker.bytes.data(), length) == 0) return static_cast<int64_t>(x);
    ++x;
  }
  return -1;
}

KStreamingFileType::KStreamingFileType(RawFileTypeIndex index, const StreamingRule& rule)
    : KRawFileTypeBase(index), m_rule(rule) {}

int32_t KStreamingFileType::ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept {
  // Without data no header can match and no end step runs.
  if (!block || !block->data || block->sectorCount <= 0 || block->sectorSize == 0) return 0;
  for (int32_t i = 0; i < block->sectorCount; ++i) {
    // Widened before multiplying so that a large block's byte offset does not wrap at 32 bits.
    const uint64_t offset = uint64_t(uint32_t(i)) * block->sectorSize;
    const Sector sector = {block, SectorView(block->data + offset, block->sectorSize),
                           block->firstSector + uint64_t(uint32_t(i))};
    ScanSector(sector, sink);
  }
  return 0;
}

void KStreamingFileType::ScanSector(const Sector& sector, IRawFoundFileSink* sink) {
  const HeaderVerdict verdict = TestHeader(sector);
  if (verdict.IsHeader()) HeaderStep(sector, verdict, sink);
  // Runs after the header step so that the header's own sector is searched and counted too.
  if (IsInFile()) EndStep(sector, sink);
}

HeaderVerdict KStreamingFileType::TestHeader(const Sector& sector) const {
  return m_rule.testHeader ? m_rule.testHeader(sector.bytes) : HeaderVerdict::NotHeader();
}

void KStreamingFileType::HeaderStep(const Sector& sector, const HeaderVerdict& verdict, IRawFoundFileSink* sink) {
  // Must precede OpenFile, because it reports from the old file's start sector and count.
  CloseAtNewHeader(sink);
  OpenFile(sector.number);
  switch (verdict.kind) {
    case HeaderVerdict::Kind::Sized:
      ReportSized(sink, sector.number, verdict.size);
      // Only a class with an end step looks further, and only when the header said 0.
      if (!HasEndStep() || verdict.size != 0) CloseFile();
      break;
    case HeaderVerdict::Kind::OpenSize:
      ReportOpenSize(sink, sector.number);
      CloseFile();
      break;
    case HeaderVerdict::Kind::Unsized:
    case HeaderVerdict::Kind::NotHeader:
      break;
  }
}

void KStreamingFileType::EndStep(const Sector& sector, IRawFoundFileSink* sink) {
  if (!m_rule.endMarker) return;
  const int64_t at = FindEndMarker(sector.bytes, *m_rule.endMarker);
  if (at < 0) {
    AddAccumulated(sector.bytes.size());
    return;
  }
  // The marker's sector counts only up to the file's end: 1536 bytes accumulated, a hit at 100 and
  // endLength 8 give 1644.
  AddAccumulated(at + m_rule.endMarker->endLength);
  ReportSized(sink, GetStartSector(), GetAccumulated());
  CloseFile();
}

void KStreamingFileType::CloseAtNewHeader(IRawFoundFileSink* sink) {
  if (!IsInFile()) return;
  ReportSized(sink, GetStartSector(), GetAccumulated());
  CloseFile();
}

void KStreamingFileType::ReportSized(IRawFoundFileSink* sink, uint64_t start, int64_t size) const {
  // At least 1, so a rule with threshold 0 still drops a size of 0.
  const int64_t floor = std::max<int64_t>(m_rule.threshold, 1);
  if (size < floor) return;
  const int64_t capped = std::min(size, GetMaxFileSize());
  // Capping can push a size below the floor when the type's maximum is smaller than its threshold.
  if (capped < floor) return;
  ReportFile(sink, start, capped);
}

void KStreamingFileType::ReportOpenSize(IRawFoundFileSink* sink, uint64_t start) const {
  if (!sink) return;
  const RawFoundFile file = {start, 0};
  sink->AddFoundFile(&file);
}
