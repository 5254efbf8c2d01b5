/*
 * Follows OpenDocument archives from their header sector onwards and caches the results by block.
 * The kind is known at once from the media type in the first sector, so unlike a search through
 * member names it needs no later sectors. ScanIntoCache keeps that kind in m_OpenKind and passes
 * it along with each sector of the open archive.
 */
#include "Engines/Zip/KOpenDocumentScanner.h"

#include <cstring>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr uint8_t kLocalHeader[8] = {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00};
constexpr uint32_t kNameOffset = 30;
// Enough for the longest text, which starts at byte 30 and is 55 characters long.
constexpr uint32_t kMinSectorSize = 512;

// The text joins the member name "mimetype" to its content, so it matches only when the content is
// stored uncompressed directly after the name.
struct MediaType {
  std::string_view text;
  int32_t kind;
};

// Tried in this order; each is a prefix, so a template's media type counts as its
// document's.
constexpr MediaType kMediaTypes[] = {
    {"mimetypeapplication/vnd.oasis.opendocument.text"sv, kOpenDocumentKindText},
    {"mimetypeapplication/vnd.oasis.opendocument.spreadsheet"sv, kOpenDocumentKindSpreadsheet},
    {"mimetypeapplication/vnd.oasis.opendocument.presentation"sv, kOpenDocumentKindPresentation},
    {"mimetypeapplication/vnd.sun.xml.base"sv, kOpenDocumentKindDatabase},
    {"mimetypeapplication/vnd.oasis.opendocument.graphics"sv, kOpenDocumentKindGraphics},
};

}  // namespace

KOpenDocumentScanner& KOpenDocumentScanner::Instance() {
  static KOpenDocumentScanner engine;
  return engine;
}

void KOpenDocumentScanner::Reset() {
  m_State.Reset();
  // Cleared here and not at the start of a block, because an archive may continue into the next
  // one.
  m_OpenKind = 0;
}

void KOpenDocumentScanner::ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind) {
  ScanIntoCache(block);
  m_State.Cache().ReportKind(sink, kind);
}

bool KOpenDocumentScanner::IsOpenDocumentHeader(const uint8_t* sector, uint32_t sectorSize, int32_t* kind) {
  if (!sector || sectorSize < kMinSectorSize) return false;
  if (std::memcmp(sector, kLocalHeader, sizeof(kLocalHeader)) != 0) return false;
  for (const MediaType& type : kMediaTypes) {
    if (std::memcmp(sector + kNameOffset, type.text.data(), type.text.size()) == 0) {
      if (kind) *kind = type.kind;
      return true;
    }
  }
  return false;
}

void KOpenDocumentScanner::ScanIntoCache(const RawScanBlock* block) {
  if (!block || m_State.Cache().Holds(block->firstSector)) return;
  m_State.Cache().Rekey(block->firstSector);
  if (!block->data) return;
  for (int32_t i = 0; i < block->sectorCount; ++i) {
    const uint8_t* sector = block->data + static_cast<uint64_t>(i) * block->sectorSize;
    int32_t kind = 0;
    if (IsOpenDocumentHeader(sector, block->sectorSize, &kind)) {
      // The old m_OpenKind goes in first, as it belongs to whatever was open before this header;
      // the new kind replaces it afterwards.
      m_State.OpenAt(block->firstSector + static_cast<uint64_t>(i), m_OpenKind);
      m_OpenKind = kind;
    }
    if (m_State.IsInFile()) m_State.FollowSector(sector, block->sectorSize, m_OpenKind);
  }
}
