// The Office 2007 engine: follows ZIP archives whose first member is
// "[Content_Types].xml" from their header sector to their end record, takes the kind
// from the member names it meets on the way, and keeps the block's results for the
// docx, xlsx and pptx proxies. An archive stays open from block to block.
#pragma once

#include <cstdint>

#include "Engines/Common/KRawEngineType.h"
#include "Engines/Zip/ZipArchiveState.h"

enum Office2007Kind : int32_t {
  kOffice2007KindNone = 0,  // kept, reported by no proxy
  kOffice2007KindWord = 1,
  kOffice2007KindExcel = 2,
  kOffice2007KindPowerPoint = 3,
};

class KOffice2007FileType final : public KRawEngineType {
 public:
  static KOffice2007FileType& Instance();

  KOffice2007FileType() : KRawEngineType("MS Office 2007 files", "zip") {}

  int32_t Initiate() noexcept override;
  int32_t ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept override;

  void Reset();
  void ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind);

  // A local file header that needs version 20, has flags 6 and names
  // "[Content_Types].xml".
  static bool IsOffice2007Header(const uint8_t* sector, uint32_t sectorSize);
  // Sets the kind from the first position of the sector where a listed member name
  // begins, when no kind is set yet. A name may run on past the sector as far as
  // available bytes (the rest of the block) reach.
  void ClassifyOffice2007Members(const uint8_t* sector, uint32_t length, uint64_t available);

  int32_t GetKind() const { return m_Kind; }
  const KZipArchiveState& GetState() const { return m_State; }

 private:
  void ScanIntoCache(const RawScanBlock* block);

  KZipArchiveState m_State;
  int32_t m_Kind = kOffice2007KindNone;
};
