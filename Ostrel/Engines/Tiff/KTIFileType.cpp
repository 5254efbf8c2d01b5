/*
 * Finds TIFF headers at sector starts, sorts the candidates into plain TIFF and camera formats,
 * and caches the results by the block's first sector. For each sector IsFileHeader leaves the byte
 * order and directory offset in members, which ExamineCandidate and ParseImageFileDirectory then
 * rely on, so these calls must stay in that order. ScanFor reports one kind from the cache,
 * scanning first only if the block is not held.
 */
#include "Engines/Tiff/KTIFileType.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "Engines/Common/EngineTrace.h"
#include "Engines/Tiff/TiffDirectory.h"

namespace {

constexpr TiffDirectoryTrace kDirectoryTrace = {"KTIFileType::ParseImageFileDirectory", 280, 295, 308, 668, 676};

// A size the host could not hold in a signed 32-bit number is not a size.
constexpr uint64_t kLargestStripEnd = 0x7FFFFFFF;

bool Contains(const uint8_t* bytes, uint32_t length, std::string_view mark) {
  // Also keeps the unsigned subtraction in the loop bound from wrapping when the buffer is shorter
  // than the mark.
  if (length <= mark.size()) return false;
  for (uint32_t p = 0; p < length - mark.size(); ++p) {
    if (std::memcmp(bytes + p, mark.data(), mark.size()) == 0) return true;
  }
  return false;
}

}  // namespace

KTIFileType& KTIFileType::Instance() {
  static KTIFileType engine;
  return engine;
}

int32_t KTIFileType::Initiate() noexcept {
  Reset();
  return 1;
}

int32_t KTIFileType::ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink*) noexcept {
  ScanIntoCache(block);
  return 0;
}

void KTIFileType::Reset() {
  m_Cache.Reset();
  m_bInFile = 0;
  m_u64StartSector = 0;
  m_u32StripOffsets = 0;
  m_u32StripByteCounts = 0;
  m_u64DirectoryEnd = 0;
}

void KTIFileType::ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind) {
  ScanIntoCache(block);
  m_Cache.ReportKind(sink, kind);
}

void KTIFileType::ScanIntoCache(const RawScanBlock* block) {
  if (!block || m_Cache.Holds(block->firstSector)) return;
  m_Cache.Rekey(block->firstSector);
  if (!block->data) return;
  for (int32_t i = 0; i < block->sectorCount; ++i) {
    const uint8_t* sector = block->data + static_cast<uint64_t>(i) * block->sectorSize;
    if (!IsFileHeader(sector, block->sectorSize)) continue;
    ExamineCandidate(block, block->firstSector + static_cast<uint64_t>(i));
  }
}

bool KTIFileType::IsFileHeader(const uint8_t* sector, uint32_t sectorSize) {
  if (sectorSize < 8) {
    TraceGoto("KTIFileType::IsFileHeader", 239);
    return false;
  }
  if (sector[0] == 'I' && sector[1] == 'I' && LoadU16(sector + 2, false) == 42) {
    m_ByteOrder = 0;
  } else if (sector[0] == 'M' && sector[1] == 'M' && sector[2] == 0 && sector[3] == 0x2A) {
    m_ByteOrder = 1;
  } else {
    return false;
  }
  // Must follow the byte order test, as the same four bytes give different offsets: 08 00 00 00 is
  // 8 for "II" but 0x08000000 for "MM".
  m_u32FirstDirectory = LoadU32(sector + 4, m_ByteOrder == 1);
  return true;
}

// Needs the reader that ExamineCandidate sets up and fails without one. The three members are
// overwritten even on failure, so no values of an earlier candidate remain.
bool KTIFileType::ParseImageFileDirectory(uint32_t offset) {
  TiffStripValues values;
  const bool parsed = m_pReader && ParseTiffDirectory(*m_pReader, m_ByteOrder == 1, offset, kMaxFileSize, false,
                                                      kDirectoryTrace, &values);
  m_u32StripOffsets = values.offset;
  m_u32StripByteCounts = values.count;
  m_u64DirectoryEnd = values.directoryEnd;
  return parsed;
}

int32_t KTIFileType::ClassifyMarks(const uint8_t* bytes, uint32_t length) {
  // The order decides when several marks are present: this fixed-position test comes first, and a
  // window with both "PENTAX" and "NIKON" counts as PEF.
  if (length > 10 && bytes[8] == 'C' && bytes[9] == 'R' && bytes[10] == 0x02) return kTiffKindCr2;
  if (Contains(bytes, length, "PENTAX")) return kTiffKindPef;
  if (Contains(bytes, length, "NIKON")) return kTiffKindNef;
  // The explicit length keeps the trailing zero in the mark; built from the literal alone, the
  // view would stop after four characters and match longer words too.
  if (Contains(bytes, length, std::string_view(".DCR\0", 5))) return kTiffKindDcr;
  if (Contains(bytes, length, std::string_view("SONY\0", 5))) return kTiffKindSrf;
  return kTiffKindTiff;
}

void KTIFileType::ExamineCandidate(const RawScanBlock* block, uint64_t startSector) {
  m_bInFile = 1;
  m_u64StartSector = startSector;
  m_pReader.reset(new (std::nothrow) KCandidateReader(block, startSector));
  if (m_pReader && ParseImageFileDirectory(m_u32FirstDirectory)) {
    uint8_t marks[kMarkWindowBytes];
    m_pReader->ReadAt(0, marks, sizeof(marks));
    const int32_t kind = ClassifyMarks(marks, sizeof(marks));
    // Camera kinds keep this 0; only plain TIFF gets a size from its directory.
    int64_t size = 0;
    bool keep = true;
    if (kind == kTiffKindTiff) {
      const uint64_t stripEnd = uint64_t{m_u32StripOffsets} + m_u32StripByteCounts;
      keep = stripEnd <= kLargestStripEnd;
      // Writers commonly put the directory and its values after the image data, so the
      // file ends with whichever ends last. Without a strip end the size stays open (0).
      const uint64_t end = stripEnd == 0 ? 0 : std::max(stripEnd, m_u64DirectoryEnd);
      // With a strip at 8 of 1000 bytes and a directory ending at 1200, the size is 1200. A strip
      // end of 0x3000000 is kept but cut to 0x2000000.
      size = static_cast<int64_t>(std::min<uint64_t>(end, kMaxFileSize));
    }
    if (keep) m_Cache.Append(startSector, size, kind);
  }
  // The reader serves one candidate only, so the next one cannot read through it by mistake.
  m_pReader.reset();
  m_bInFile = 0;
}
