/*
 * Follows Office 2007 archives sector by sector and learns their kind from member names met on the
 * way. ScanIntoCache opens an archive at each matching header, then for every sector inside one
 * looks for names and hands the sector to the archive state, which looks after the open archive
 * and the cache. Because an archive can run on into the next block, Reset is what separates one
 * scan from another.
 */
#include "Engines/Zip/KOffice2007FileType.h"

#include <cstring>
#include <string_view>

namespace {

using namespace std::string_view_literals;

constexpr uint8_t kLocalHeader[8] = {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x06, 0x00};
constexpr std::string_view kFirstMember = "[Content_Types].xml"sv;
// The fixed part of a ZIP local file header is 30 bytes long and the member's name follows it.
constexpr uint32_t kNameOffset = 30;

struct MemberName {
  std::string_view name;
  int32_t kind;
};

// In the order they are tried at each position.
// clang-format off
constexpr MemberName kMemberNames[] = {
    {"ppt/slides/"sv, kOffice2007KindPowerPoint},
    {"ppt/slideLayouts/"sv, kOffice2007KindPowerPoint},
    {"ppt/slideMasters/"sv, kOffice2007KindPowerPoint},
    {"ppt/media/"sv, kOffice2007KindPowerPoint},
    {"ppt/presProps.xml"sv, kOffice2007KindPowerPoint},
    {"word/_rels/document.xml.rels"sv, kOffice2007KindWord},
    {"word/document.xml"sv, kOffice2007KindWord},
    {"word/footnotes.xml"sv, kOffice2007KindWord},
    {"word/endnotes.xml"sv, kOffice2007KindWord},
    {"word/settings.xml"sv, kOffice2007KindWord},
    {"word/styles.xml"sv, kOffice2007KindWord},
    {"xl/_rels/workbook.xml"sv, kOffice2007KindExcel},
    {"xl/workbook.xml"sv, kOffice2007KindExcel},
    {"xl/worksheets/"sv, kOffice2007KindExcel},
};
// clang-format on

}  // namespace

KOffice2007FileType& KOffice2007FileType::Instance() {
  static KOffice2007FileType engine;
  return engine;
}

int32_t KOffice2007FileType::Initiate() noexcept {
  Reset();
  return 1;
}

int32_t KOffice2007FileType::ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink*) noexcept {
  ScanIntoCache(block);
  return 0;
}

void KOffice2007FileType::Reset() {
  m_State.Reset();
  m_Kind = kOffice2007KindNone;
}

void KOffice2007FileType::ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind) {
  ScanIntoCache(block);
  m_State.Cache().ReportKind(sink, kind);
}

bool KOffice2007FileType::IsOffice2007Header(const uint8_t* sector, uint32_t sectorSize) {
  // The name takes bytes 30 to 48, so a sector of more than 50 bytes covers both compares.
  return sector && sectorSize > 50 && std::memcmp(sector, kLocalHeader, sizeof(kLocalHeader)) == 0 &&
         std::memcmp(sector + kNameOffset, kFirstMember.data(), kFirstMember.size()) == 0;
}

void KOffice2007FileType::ClassifyOffice2007Members(const uint8_t* sector, uint32_t length, uint64_t available) {
  // The first name found settles the kind; later sectors are not searched until it is cleared.
  if (m_Kind != kOffice2007KindNone || !sector) return;
  for (uint32_t j = 0; j < length && j < available; ++j) {
    // A quick filter on the first letters in kMemberNames. A new name that begins with another
    // letter would never be found unless that letter is added here.
    if (sector[j] != 'p' && sector[j] != 'w' && sector[j] != 'x') continue;
    for (const MemberName& member : kMemberNames) {
      // Goes on to the next name because a shorter one may still fit: with 12 bytes left
      // "ppt/slides/" can be compared, "ppt/slideLayouts/" cannot.
      if (j + member.name.size() > available) continue;
      if (std::memcmp(sector + j, member.name.data(), member.name.size()) == 0) {
        m_Kind = member.kind;
        return;
      }
    }
  }
}

void KOffice2007FileType::ScanIntoCache(const RawScanBlock* block) {
  if (!block || m_State.Cache().Holds(block->firstSector)) return;
  m_State.Cache().Rekey(block->firstSector);
  // Member names are looked for afresh in every block.
  m_Kind = kOffice2007KindNone;
  if (!block->data || block->sectorCount <= 0) return;
  const uint64_t sectorSize = block->sectorSize;
  for (int32_t i = 0; i < block->sectorCount; ++i) {
    const uint8_t* sector = block->data + static_cast<uint64_t>(i) * sectorSize;
    if (IsOffice2007Header(sector, block->sectorSize)) {
      // m_Kind still holds what the sectors before this header gave, so it is passed on before
      // being cleared for the new archive.
      m_State.OpenAt(block->firstSector + static_cast<uint64_t>(i), m_Kind);
      m_Kind = kOffice2007KindNone;
    }
    if (!m_State.IsInFile()) continue;
    // Runs before FollowSector so that a name in an archive's last sector still counts. In a block
    // of eight 512-byte sectors, sector 6 has 1024 bytes available.
    ClassifyOffice2007Members(sector, block->sectorSize, static_cast<uint64_t>(block->sectorCount - i) * sectorSize);
    m_State.FollowSector(sector, block->sectorSize, m_Kind);
  }
}
