/*
 * Recognises Olympus raw files and reports each one while its header sector is being scanned,
 * without a result cache. ScanThisFileType tests every sector start; ExamineCandidate then looks
 * for the maker's name, has ParseTiffDirectory read the first directory and takes strip offset
 * plus strip length as the file size. The strip members hold the values of the last candidate
 * parsed.
 */
#include "Engines/Tiff/KOrfFileType.h"

#include <cstring>
#include <memory>
#include <new>

#include "Engines/Common/KCandidateReader.h"
#include "Engines/Tiff/TiffDirectory.h"
#include "Trace/RawTrace.h"

namespace {

constexpr TiffDirectoryTrace kDirectoryTrace = {"KOrfFileType::ParseImageFileDirectory", 219, 234, 247, 608, 616};
constexpr char kMaker[] = "OLYMPUS";
// Leaves out the terminating zero, so seven bytes are compared and the name may be followed by
// anything.
constexpr uint32_t kMakerBytes = sizeof(kMaker) - 1;
constexpr uint64_t kLargestStripEnd = 0x7FFFFFFF;

}  // namespace

int32_t KOrfFileType::Initiate() noexcept {
  m_ByteOrder = 0;
  m_u32StripOffset = 0;
  m_u32StripBytesCount = 0;
  return KRawFileTypeBase::Initiate();
}

bool KOrfFileType::IsOrfHeader(const uint8_t* sector, uint32_t sectorSize) {
  return sector && sectorSize >= 16 && sector[0] == 'I' && sector[1] == 'I' && sector[2] == 'R' && sector[3] >= 'H' &&
         sector[3] <= 'X';
}

int32_t KOrfFileType::ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink* sink) noexcept {
  if (!block || !block->data) return 0;
  for (int32_t i = 0; i < block->sectorCount; ++i) {
    const uint8_t* sector = block->data + static_cast<uint64_t>(i) * block->sectorSize;
    if (IsOrfHeader(sector, block->sectorSize))
      ExamineCandidate(block, block->firstSector + static_cast<uint64_t>(i), sink);
  }
  return 0;
}

void KOrfFileType::ExamineCandidate(const RawScanBlock* block, uint64_t startSector, IRawFoundFileSink* sink) {
  std::unique_ptr<KCandidateReader> reader(new (std::nothrow) KCandidateReader(block, startSector));
  if (!reader) return;
  uint8_t window[kMakerWindowBytes];
  reader->ReadAt(0, window, sizeof(window));
  bool maker = false;
  for (uint32_t p = 0; p + kMakerBytes < sizeof(window) && !maker; ++p) {
    maker = std::memcmp(window + p, kMaker, kMakerBytes) == 0;
  }
  if (!maker) return;
  // Whatever the directory gave before a failure counts.
  TiffStripValues values;
  // Bytes 4 to 7 of the header give the directory's offset, read as little-endian like all else in
  // this format.
  ParseTiffDirectory(*reader, false, LoadU32(window + 4, false), static_cast<uint64_t>(GetMaxFileSize()), true,
                     kDirectoryTrace, &values);
  m_u32StripOffset = values.offset;
  m_u32StripBytesCount = values.count;
  RawTrace("stripOffset_=%u, stripBytesCount_=%u.\r\n", m_u32StripOffset, m_u32StripBytesCount);
  // Added in 64 bits because two 32-bit values can wrap: 0xFFFFFFFF plus 2 would come out as 1 and
  // pass the limit below.
  const uint64_t end = uint64_t{m_u32StripOffset} + m_u32StripBytesCount;
  if (end <= kLargestStripEnd) ReportFile(sink, startSector, static_cast<int64_t>(end));
}
