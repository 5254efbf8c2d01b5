/*
 * Reads a compound document from its header outwards: the header and the MSAT chain give the SAT's
 * sectors, the SAT links the sectors of the SSAT and the directory, and the directory entries feed
 * the size estimate and the name lookups. The constructor runs these steps in that order because
 * each uses the tables built before it. They share one sector buffer, so a step must take what it
 * needs before the next read. A damaged table does not reject the candidate; the step stops early
 * and keeps what it has.
 */
#include "Engines/Ole/CompundDocumentParser.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <unordered_set>

#include "Engines/Common/EngineTrace.h"
#include "Engines/Ole/CompoundDocumentFormat.h"
#include "Trace/RawTrace.h"

using namespace compound;

namespace {

constexpr const char* kParserName = "KCompoundFileType::CompundDocumentParser::CompundDocumentParser";
constexpr const char* kBuildMsatName = "KCompoundFileType::CompundDocumentParser::BuildMSAT";
constexpr const char* kBuildSatName = "KCompoundFileType::CompundDocumentParser::BuildSAT";
constexpr const char* kBuildSsatName = "KCompoundFileType::CompundDocumentParser::BuildSSAT";

// Sector numbers that end a chain or mark a free entry, as directory start sectors.
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kSatSector = 0xFFFFFFFD;

uint16_t U16(const uint8_t* bytes) { return LoadU16(bytes, false); }
uint32_t U32(const uint8_t* bytes) { return LoadU32(bytes, false); }
// Signed on purpose: the markers from 0xFFFFFFFD to 0xFFFFFFFF become negative, so a test for a
// positive number ends a chain at them.
int32_t I32(const uint8_t* bytes) { return static_cast<int32_t>(U32(bytes)); }

// Rounds up to whole units: 513 bytes need 2 sectors of 512, and 0 bytes need none.
uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

char16_t FoldAscii(char16_t unit) { return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - 32) : unit; }

// The entry's stored name against name: ASCII letters without regard to case, up to
// the first zero unit, over at most the 32 stored units.
bool NameEquals(const uint8_t* entry, std::u16string_view name) {
  if (name.size() > kEntryNameUnits) return false;
  for (size_t i = 0; i < kEntryNameUnits; ++i) {
    const char16_t unit = U16(entry + kEntryName + 2 * i);
    // The stored name must end where name ends, so "Book" does not match an entry called
    // "Bookmark". A name of exactly 32 units has no terminator to check and leaves through the
    // loop's end.
    if (i == name.size()) return unit == 0;
    if (FoldAscii(unit) != FoldAscii(name[i])) return false;
  }
  return true;
}

}  // namespace

KCompoundFileType::CompundDocumentParser::CompundDocumentParser(const RawScanBlock* block, uint64_t startSector)
    : m_Reader(block, startSector), m_u64StartSector(startSector) {
  if (!CheckHeader()) return;
  m_bHeaderValid = 1;
  // CheckHeader has limited the shift to 7 through 12, so the size lies between 128 and 4096
  // bytes; a shift of 9 gives 512.
  m_u32SectorSize = 1u << U16(m_Header + kSectorShift);
  m_SectorBuffer.assign(m_u32SectorSize, 0);
  BuildMSAT();
  BuildSAT();
  // Must be set before the next two steps, which use it as the bound for indexing m_Sat.
  m_u32SatEntryCount = static_cast<uint32_t>(m_Sat.size());
  BuildSSAT();
  ReadDirectory();
  EstimateSize();
}

bool KCompoundFileType::CompundDocumentParser::CheckHeader() {
  m_Reader.ReadAt(0, m_Header, sizeof(m_Header));
  if (std::memcmp(m_Header, kSignature, sizeof(kSignature)) != 0) return false;
  const uint16_t byteOrder = U16(m_Header + kByteOrder);
  if (byteOrder != 0xFFFE && byteOrder != 0xFEFF) return false;
  const uint16_t sectorShift = U16(m_Header + kSectorShift);
  const uint16_t shortShift = U16(m_Header + kShortSectorShift);
  if (U16(m_Header + kMinorVersion) >= 255 || U16(m_Header + kMajorVersion) >= 255) {
    TraceGoto(kParserName, 299);
    return false;
  }
  if (shortShift > sectorShift) {
    TraceGoto(kParserName, 305);
    return false;
  }
  // A shift the format does not define: below one directory entry per sector, or one
  // that would shift past the width of the sector size.
  if (shortShift >= 255 || sectorShift >= 255 || sectorShift < kMinSectorShift || sectorShift > kMaxSectorShift) {
    TraceGoto(kParserName, 311);
    return false;
  }
  if (U32(m_Header + kMsatSectorCount) > U32(m_Header + kSatSectorCount)) {
    TraceGoto(kParserName, 317);
    return false;
  }
  return true;
}

// With 512-byte sectors the highest number accepted is 4194303. The chain markers are far above
// the limit for any accepted sector size, so they fail here too.
bool KCompoundFileType::CompundDocumentParser::IsAddressable(uint32_t sector) const {
  return sector <= kMaxAddressableBytes / m_u32SectorSize;
}

bool KCompoundFileType::CompundDocumentParser::ReadFileSector(uint32_t sector, uint8_t* buffer) {
  // Sector 0 follows the header, which takes up one sector's length, hence the + 1. The product is
  // formed in 64 bits so that a large sector number cannot wrap.
  const uint64_t offset = (uint64_t{sector} + 1) * m_u32SectorSize;
  return m_Reader.ReadAt(offset, buffer, m_u32SectorSize);
}

void KCompoundFileType::CompundDocumentParser::BuildMSAT() {
  m_Msat.clear();
  // All 109 header entries are taken, used or not; the SAT sector count decides later how many of
  // them matter.
  for (uint32_t i = 0; i < kHeaderMsatEntries; ++i) m_Msat.push_back(I32(m_Header + kHeaderMsat + 4 * i));
  const uint32_t first = U32(m_Header + kFirstMsatSector);
  const uint32_t count = U32(m_Header + kMsatSectorCount);
  if (first == 0 || count == 0) return;
  const uint32_t limit = std::min(count, kMaxMsatSectors);
  // Entries past those the SAT is built from are never used.
  const size_t needed = std::min(U32(m_Header + kSatSectorCount), kMaxSatSectors);
  const uint32_t perSector = m_u32SectorSize / 4;
  std::unordered_set<uint32_t> visited;
  uint8_t* buffer = m_SectorBuffer.data();
  int32_t m = static_cast<int32_t>(first);
  // Ends at a marker, at the cap, or once enough SAT sectors are known. For 200 SAT sectors of 512
  // bytes, one MSAT sector raises 109 entries to 236 and the loop stops.
  for (uint32_t read = 0; m > 0 && read < limit && m_Msat.size() < needed; ++read) {
    if (!IsAddressable(static_cast<uint32_t>(m))) {
      TraceGoto(kBuildMsatName, 390);
      return;
    }
    if (!visited.insert(static_cast<uint32_t>(m)).second) return;
    ReadFileSector(static_cast<uint32_t>(m), buffer);
    // The last number in an MSAT sector is the link to the next one, so a 512-byte sector adds 127
    // entries, not 128.
    for (uint32_t j = 0; j + 1 < perSector; ++j) m_Msat.push_back(I32(buffer + 4 * j));
    m = I32(buffer + 4 * (perSector - 1));
  }
}

void KCompoundFileType::CompundDocumentParser::BuildSAT() {
  m_Sat.clear();
  // The header's count may exceed the entries found; taking the smallest keeps m_Msat[j] in range.
  const size_t count =
      std::min({static_cast<size_t>(U32(m_Header + kSatSectorCount)), m_Msat.size(), size_t{kMaxSatSectors}});
  // No sector beyond the largest size the engine reports is ever addressed.
  const size_t maxEntries = size_t{kMaxAddressableBytes} / m_u32SectorSize + 1;
  const uint32_t perSector = m_u32SectorSize / 4;
  uint8_t* buffer = m_SectorBuffer.data();
  for (size_t j = 0; j < count && m_Sat.size() < maxEntries; ++j) {
    const uint32_t sector = static_cast<uint32_t>(m_Msat[j]);
    // The position of an entry in m_Sat is the sector number it describes. Skipping a bad sector
    // would shift the entries after it, so the table ends here instead.
    if (!IsAddressable(sector)) {
      TraceGoto(kBuildSatName, 422);
      return;
    }
    ReadFileSector(sector, buffer);
    for (uint32_t k = 0; k < perSector; ++k) m_Sat.push_back(I32(buffer + 4 * k));
  }
}

void KCompoundFileType::CompundDocumentParser::BuildSSAT() {
  m_Ssat.clear();
  const uint32_t limit = std::min(U32(m_Header + kSsatSectorCount), kMaxSsatSectors);
  const uint32_t perSector = m_u32SectorSize / 4;
  std::unordered_set<uint32_t> visited;
  uint8_t* buffer = m_SectorBuffer.data();
  int32_t s = I32(m_Header + kFirstSsatSector);
  for (uint32_t read = 0; s > 0 && read < limit; ++read) {
    const uint32_t sector = static_cast<uint32_t>(s);
    if (!IsAddressable(sector)) {
      TraceGoto(kBuildSsatName, 454);
      return;
    }
    if (!visited.insert(sector).second) return;
    ReadFileSector(sector, buffer);
    for (uint32_t k = 0; k < perSector; ++k) m_Ssat.push_back(I32(buffer + 4 * k));
    // The sector's entries are kept even when the SAT has no link for it; only the chain ends.
    if (sector >= m_u32SatEntryCount) return;
    s = m_Sat[sector];
  }
}

void KCompoundFileType::CompundDocumentParser::ReadDirectory() {
  // At least 1, since a sector is never smaller than an entry, so the division below is defined.
  const uint32_t slots = m_u32SectorSize / kEntryBytes;
  // A chain cannot be longer than the SAT has entries. The + 1 lets the first directory sector be
  // read even when the header declares no SAT sectors.
  const uint64_t chainLimit = uint64_t{m_u32SectorSize / 4} * U32(m_Header + kSatSectorCount) + 1;
  const uint64_t limit = std::min<uint64_t>(chainLimit, kMaxDirectoryEntrySlots / slots);
  std::vector<bool> visited(m_u32SatEntryCount, false);
  uint8_t* buffer = m_SectorBuffer.data();
  uint32_t d = U32(m_Header + kFirstDirectorySector);
  while (m_u64DirectorySectorsRead < limit && IsAddressable(d)) {
    std::memset(buffer, 0, m_u32SectorSize);
    ReadFileSector(d, buffer);
    ++m_u64DirectorySectorsRead;
    uint32_t invalid = 0;
    for (uint32_t slot = 0; slot < slots; ++slot) {
      const uint8_t* entry = buffer + slot * kEntryBytes;
      const uint16_t nameLength = U16(entry + kEntryNameLength);
      // The length is in bytes, so 64 covers the 32 stored units. A slot skipped here does not
      // count as invalid, so a sector of unused slots does not end the walk.
      if (nameLength == 0 || nameLength > 64) continue;
      const uint32_t start = U32(entry + kEntryStartSector);
      const uint32_t size = U32(entry + kEntryStreamSize);
      // Stored before the start check, so the root's size already widens the bound for the root
      // itself and for the entries after it.
      if (NameEquals(entry, u"Root Entry")) m_u32RootStreamSize = size;
      // Small streams count their start in short sectors inside the root stream, so the SAT's
      // length alone is too tight. With 128 SAT entries and a root size of 8192, a start of 200
      // passes once the root has been seen.
      const bool startValid = start == kFreeSector || start == kEndOfChain || start == kSatSector ||
                              start < std::max(m_u32SatEntryCount, m_u32RootStreamSize);
      const bool valid = startValid && size <= m_u32EntrySizeBound && nameLength <= 64 && entry[kEntryColour] <= 1 &&
                         entry[kEntryObjectType] <= 5;
      if (valid) {
        DirectoryEntry kept;
        std::memcpy(kept.data(), entry, kEntryBytes);
        m_Directory.push_back(kept);
      } else {
        // One bad entry is enough to make EstimateSize fall back on the SAT's coverage.
        m_bAllEntriesValid = 0;
        ++invalid;
      }
    }
    // Stops when the SAT has no link for this sector, which also guards the two index uses below,
    // or when each slot held a named entry that failed the checks.
    if (d >= m_u32SatEntryCount || invalid == slots) return;
    const int32_t next = m_Sat[d];
    if (next <= 0) return;
    visited[d] = true;
    // A chain that comes back to a sector already read ends there.
    if (static_cast<uint32_t>(next) < m_u32SatEntryCount && visited[static_cast<uint32_t>(next)]) return;
    d = static_cast<uint32_t>(next);
  }
}

void KCompoundFileType::CompundDocumentParser::EstimateSize() {
  const uint64_t s = m_u32SectorSize;
  // The first 109 entries live in the header and take no sector; those beyond take 4 bytes each.
  const uint64_t msatBeyondHeader = m_Msat.size() > kHeaderMsatEntries ? 4 * (m_Msat.size() - kHeaderMsatEntries) : 0;
  uint64_t estimate = 512 + s * (CeilDiv(msatBeyondHeader, s) + CeilDiv(4 * uint64_t{m_Ssat.size()}, s) +
                                 CeilDiv(4 * uint64_t{m_u32SatEntryCount}, s));
  estimate += s * CeilDiv(kEntryBytes * uint64_t{m_Directory.size()}, s);
  // With 512-byte sectors, 109 MSAT, 128 SAT and 128 SSAT entries, and four kept entries of which
  // one has 1000 bytes and the rest 0, the sum is 512 + 1024 + 512 + 1024 = 3072.
  for (const DirectoryEntry& entry : m_Directory) estimate += s * CeilDiv(U32(entry.data() + kEntryStreamSize), s);
  const uint64_t satAddressed = uint64_t{m_u32SatEntryCount} * s;
  // The SAT can describe no more than its entry count times the sector size, 65536 bytes for 128
  // entries of 512. An empty SAT therefore gives 0.
  if (estimate > satAddressed || !m_bAllEntriesValid) estimate = satAddressed;
  m_u64SizeEstimate = estimate;
}

// The pointer leads into m_Directory, which is filled only during construction.
const KCompoundFileType::CompundDocumentParser::DirectoryEntry*
KCompoundFileType::CompundDocumentParser::FindDirectoryEntry(std::u16string_view name) const {
  for (const DirectoryEntry& entry : m_Directory) {
    if (NameEquals(entry.data(), name)) return &entry;
  }
  return nullptr;
}

// The tests run in order and the first match wins: a document with both WordDocument and Workbook
// is reported as Word. Each named kind also needs both summary streams; without them the result is
// kCompoundKindOther, and nothing is traced.
int32_t KCompoundFileType::CompundDocumentParser::Classify() const {
  // The second literal is split because a hex escape takes every hex digit that follows, and the D
  // of "Document" is one; the C of "CompObj" below needs the same.
  const bool summaries = FindDirectoryEntry(u"\x05SummaryInformation") && FindDirectoryEntry(
                                                                              u"\x05"
                                                                              u"DocumentSummaryInformation");
  const bool compObj = FindDirectoryEntry(
                           u"\x01"
                           u"CompObj") != nullptr;
  const int64_t start = static_cast<int64_t>(m_u64StartSector);
  const uint64_t estimate = m_u64SizeEstimate;
  if (FindDirectoryEntry(u"WordDocument") && summaries) {
    RawTrace("It maybe a word document(%" PRId64 ", %" PRIu64 ")!\r\n", start, estimate);
    return kCompoundKindWord;
  }
  if ((FindDirectoryEntry(u"Workbook") || FindDirectoryEntry(u"Book")) && summaries) {
    RawTrace("It maybe a excel document(%" PRId64 ", %" PRIu64 ")!\r\n", start, estimate);
    return kCompoundKindExcel;
  }
  if ((FindDirectoryEntry(u"PowerPoint Document") || FindDirectoryEntry(u"PP40")) && summaries) {
    RawTrace("It maybe a PowerPoint document(%" PRId64 ", %" PRIu64 ")!\r\n", start, estimate);
    return kCompoundKindPowerPoint;
  }
  if (FindDirectoryEntry(u"VisioDocument") && FindDirectoryEntry(u"VisioInformation") && summaries) {
    RawTrace("It maybe a Visio document(%" PRId64 ", %" PRIu64 ")!\r\n", start, estimate);
    return kCompoundKindVisio;
  }
  if (FindDirectoryEntry(u"Props9") && compObj && summaries) {
    RawTrace("It maybe a project document(%" PRId64 ", %" PRIu64 ")!\r\n", start, estimate);
    return kCompoundKindProject;
  }
  if (FindDirectoryEntry(u"Contents") && compObj && summaries) {
    RawTrace("It maybe a publisher document(%" PRIu64 ", %" PRIu64 ")!\r\n", m_u64StartSector, estimate);
    return kCompoundKindPublisher;
  }
  return kCompoundKindOther;
}
