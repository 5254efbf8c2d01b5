// The streaming scheme: a recogniser that looks at every sector of each block, opens a
// file where its header test accepts a sector, and either sizes the file from the
// header or keeps it open, block after block, until a sector holds its end marker.
#pragma once

#include <cstdint>
#include <string_view>

#include "Base/KRawFileTypeBase.h"
#include "Recognisers/HeaderVerdict.h"
#include "Recognisers/SectorView.h"

// The bytes that end a file of a type without a size field.
struct EndMarker {
  std::string_view bytes;  // compared byte for byte
  uint32_t testLength;     // a match at offset x counts only when x + testLength < sector size
  uint32_t endLength;      // the file ends this many bytes after the marker's first byte
};

// Offset of the first end marker in the sector, or -1 when it holds none. Never reads
// beyond the sector.
int64_t FindEndMarker(const SectorView& sector, const EndMarker& marker);

// What a streaming recogniser is made of besides its row in the type table.
struct StreamingRule {
  HeaderVerdict (*testHeader)(const SectorView& sector);
  int64_t threshold;           // sizes below this are never reported
  const EndMarker* endMarker;  // null when the header alone decides
};

class KStreamingFileType : public KRawFileTypeBase {
 public:
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override;

  int64_t GetThreshold() const { return m_rule.threshold; }

 protected:
  KStreamingFileType(RawFileTypeIndex index, const StreamingRule& rule);
  ~KStreamingFileType() override = default;

  // One sector of a block, with its absolute number on the medium.
  struct Sector {
    const RawScanBlock* block;
    SectorView bytes;
    uint64_t number;
  };

  // Called for each sector in block order: the header step when TestHeader accepts the
  // sector, then the end step while a file is open. Recognisers that handle a sector
  // quite differently replace it and use the steps below.
  virtual void ScanSector(const Sector& sector, IRawFoundFileSink* sink);
  // The rule's header test on the sector's bytes. Recognisers that must read past the
  // sector (through a KRawFileReader at sector.number) to judge or size a header
  // replace it.
  virtual HeaderVerdict TestHeader(const Sector& sector) const;
  // True when an open file can be ended by EndStep: the rule has an end marker, or the
  // class replaces EndStep. Sized headers of 0 bytes stay open only then.
  virtual bool HasEndStep() const { return m_rule.endMarker != nullptr; }
  // The end step, run while a file is open: with the rule's end marker, report and close
  // at the marker, else count the whole sector.
  virtual void EndStep(const Sector& sector, IRawFoundFileSink* sink);

  // The header step for an accepted header: the close rule, then open here and report,
  // close or keep open as the verdict says (an Unsized verdict keeps the file open for
  // the end step).
  void HeaderStep(const Sector& sector, const HeaderVerdict& verdict, IRawFoundFileSink* sink);
  // A new header ends the open file: it is reported when it reached the threshold.
  void CloseAtNewHeader(IRawFoundFileSink* sink);

  // Reports {start, size} capped at the maximum, only when both the size and the capped
  // size reach the threshold (and are positive), so a report never carries a size the
  // type would refuse, a negative size, or 0, which would mean "size left open".
  void ReportSized(IRawFoundFileSink* sink, uint64_t start, int64_t size) const;
  // Reports {start, 0}: the host sizes the file within the type's limits.
  void ReportOpenSize(IRawFoundFileSink* sink, uint64_t start) const;

 private:
  StreamingRule m_rule;
};
