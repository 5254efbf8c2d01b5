// The OpenDocument engine: follows ZIP archives whose first member is a stored
// "mimetype" naming an OpenDocument media type, from their header sector to their end
// record, and keeps the block's results for the five OpenDocument proxies. An archive
// stays open from block to block.
#pragma once

#include <cstdint>

#include "Engines/Zip/ZipArchiveState.h"
#include "RawFoundFile.h"
#include "RawScanBlock.h"

enum OpenDocumentKind : int32_t {
  kOpenDocumentKindText = 1,
  kOpenDocumentKindSpreadsheet = 2,
  kOpenDocumentKindPresentation = 3,
  kOpenDocumentKindGraphics = 4,
  kOpenDocumentKindDatabase = 5,
};

class KOpenDocumentScanner {
 public:
  static KOpenDocumentScanner& Instance();

  void Reset();
  void ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind);

  // A local file header that needs version 20, has no flags, and whose name and stored
  // data begin "mimetype" and a known media type; *kind gets that type's kind.
  static bool IsOpenDocumentHeader(const uint8_t* sector, uint32_t sectorSize, int32_t* kind);

  const KZipArchiveState& GetState() const { return m_State; }

 private:
  void ScanIntoCache(const RawScanBlock* block);

  KZipArchiveState m_State;
  int32_t m_OpenKind = 0;
};
