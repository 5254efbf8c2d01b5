// The TIFF engine: finds TIFF headers at sector starts, reads the first directory's
// strip values, tells TIFF, NEF, PEF, DCR, SRF and CR2 files apart by marks in their
// first 4096 bytes, and keeps the block's results for its six proxies.
#pragma once

#include <cstdint>
#include <memory>

#include "Engines/Common/KCandidateReader.h"
#include "Engines/Common/KEngineResultCache.h"
#include "Engines/Common/KRawEngineType.h"

enum TiffKind : int32_t {
  kTiffKindTiff = 1,
  kTiffKindNef = 2,
  kTiffKindPef = 3,
  kTiffKindDcr = 4,
  kTiffKindSrf = 5,
  kTiffKindCr2 = 6,
};

class KTIFileType final : public KRawEngineType {
 public:
  static constexpr int64_t kMaxFileSize = 0x2000000;
  // The part of a candidate the kind marks are looked for in.
  static constexpr uint32_t kMarkWindowBytes = 4096;

  static KTIFileType& Instance();

  KTIFileType() : KRawEngineType("TIFF based files", "tif") {}

  int32_t Initiate() noexcept override;
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override;

  void Reset();
  void ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind);

  // True for "II" 42 or "MM" 42; sets the byte order and the first directory's offset.
  bool IsFileHeader(const uint8_t* sector, uint32_t sectorSize);
  bool ParseImageFileDirectory(uint32_t offset);
  // The kind by the marks in the first bytes of a candidate.
  static int32_t ClassifyMarks(const uint8_t* bytes, uint32_t length);

  const KEngineResultCache& GetCache() const { return m_Cache; }
  uint32_t GetStripOffsets() const { return m_u32StripOffsets; }
  uint32_t GetStripByteCounts() const { return m_u32StripByteCounts; }

 private:
  void ScanIntoCache(const RawScanBlock* block);
  void ExamineCandidate(const RawScanBlock* block, uint64_t startSector);

  int32_t m_bInFile = 0;
  uint64_t m_u64StartSector = 0;
  KEngineResultCache m_Cache;
  std::unique_ptr<KCandidateReader> m_pReader;
  int32_t m_ByteOrder = 0;  // 0 "II", 1 "MM"
  uint32_t m_u32FirstDirectory = 0;
  uint32_t m_u32StripOffsets = 0;
  uint32_t m_u32StripByteCounts = 0;
  // The end of the last parsed directory and of the values it points to.
  uint64_t m_u64DirectoryEnd = 0;
};
