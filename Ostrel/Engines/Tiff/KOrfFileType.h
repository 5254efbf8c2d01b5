// Olympus ORF files: a TIFF-like header "IIR?" whose first 8 KiB name the maker. The
// first directory gives the strip (or embedded JPEG) position and length; the file is
// reported at once, with size 0 when the directory gives neither.
#pragma once

#include <cstdint>

#include "Base/KRawFileTypeBase.h"

class KOrfFileType final : public KRawFileTypeBase {
 public:
  static constexpr uint32_t kMakerWindowBytes = 8192;

  KOrfFileType() : KRawFileTypeBase(kRawTypeOrf) {}

  int32_t Initiate() noexcept override;
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override;

  // The sector begins "IIR" and a fourth byte from 'H' to 'X'.
  static bool IsOrfHeader(const uint8_t* sector, uint32_t sectorSize);

  uint32_t GetStripOffset() const { return m_u32StripOffset; }
  uint32_t GetStripBytesCount() const { return m_u32StripBytesCount; }

 private:
  ~KOrfFileType() override = default;

  void ExamineCandidate(const RawScanBlock* block, uint64_t startSector, IRawFoundFileSink* sink);

  int32_t m_ByteOrder = 0;  // always little-endian
  uint32_t m_u32StripOffset = 0;
  uint32_t m_u32StripBytesCount = 0;
};
