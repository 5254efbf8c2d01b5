/*
 * Turns each sector that begins with the ASF header GUID into a candidate, walks the objects
 * inside its header, and stores start, size and kind in a cache keyed by the block's first sector.
 * A proxy calls ScanFor, which scans only when the cache holds another block and then reports the
 * results of that proxy's kind. The proxies share one instance, so a reset through any of them
 * drops the cached results and the next call scans again.
 */
#include "Engines/Asf/KASFFileType.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Engines/Asf/AsfGuids.h"
#include "Engines/Common/KCandidateReader.h"
#include "Trace/RawTrace.h"

namespace {

// The block reader addresses 4 GiB from the candidate's start.
constexpr uint64_t kStreamEnd = uint64_t{UINT32_MAX} + 1;

bool IsGuid(const uint8_t* bytes, const asf::Guid& guid) { return std::memcmp(bytes, guid, sizeof(asf::Guid)) == 0; }

}  // namespace

KASFFileType& KASFFileType::Instance() {
  static KASFFileType engine;
  return engine;
}

int32_t KASFFileType::Initiate() noexcept {
  Reset();
  return 1;
}

// Fills the cache and leaves the sink untouched; results are reported through ScanFor.
int32_t KASFFileType::ScanThisFileType(const RawScanBlock* block, IRawFoundFileSink*) noexcept {
  ScanIntoCache(block);
  return 0;
}

void KASFFileType::Reset() {
  m_Cache.Reset();
  m_bInFile = 0;
  m_u64StartSector = 0;
}

void KASFFileType::ScanFor(const RawScanBlock* block, IRawFoundFileSink* sink, int32_t kind) {
  ScanIntoCache(block);
  m_Cache.ReportKind(sink, kind);
}

void KASFFileType::ScanIntoCache(const RawScanBlock* block) {
  if (!block || m_Cache.Holds(block->firstSector)) return;
  m_Cache.Rekey(block->firstSector);
  // A sector must hold a whole GUID, or the comparison at the last sector would read past the
  // block.
  if (!block->data || block->sectorSize < sizeof(asf::Guid)) return;
  for (int32_t i = 0; i < block->sectorCount; ++i) {
    const uint8_t* sector = block->data + static_cast<uint64_t>(i) * block->sectorSize;
    if (IsGuid(sector, asf::kHeaderObject)) ExamineCandidate(block, block->firstSector + static_cast<uint64_t>(i));
  }
}

void KASFFileType::ExamineCandidate(const RawScanBlock* block, uint64_t startSector) {
  std::unique_ptr<KCandidateReader> reader(new (std::nothrow) KCandidateReader(block, startSector));
  if (!reader) return;
  m_bInFile = 1;
  m_u64StartSector = startSector;
  uint8_t header[asf::kHeaderObjectBytes];
  reader->ReadAt(0, header, sizeof(header));
  // The count comes from the file, so it is capped. Bytes that could not be read are zero, which
  // gives no objects and so no size.
  const uint32_t objects = std::min(LoadU32(header + 24, false), asf::kMaxHeaderObjects);
  uint64_t size = 0;
  bool audio = false;
  bool video = false;
  uint64_t position = asf::kHeaderObjectBytes;
  for (uint32_t k = 0; k < objects && position < kStreamEnd; ++k) {
    ++m_u64ObjectsWalked;
    uint8_t object[asf::kObjectHeaderBytes];
    reader->ReadAt(position, object, sizeof(object));
    const uint64_t objectSize = LoadU64LE(object + 16);
    if (IsGuid(object, asf::kFilePropertiesObject)) {
      uint8_t properties[asf::kFilePropertiesReadBytes];
      reader->ReadAt(position + sizeof(object), properties, sizeof(properties));
      size = LoadU64LE(properties + 16);
    } else if (IsGuid(object, asf::kStreamPropertiesObject)) {
      uint8_t streamType[asf::kStreamPropertiesReadBytes];
      reader->ReadAt(position + sizeof(object), streamType, sizeof(streamType));
      audio = audio || IsGuid(streamType, asf::kAudioMedia);
      video = video || IsGuid(streamType, asf::kVideoMedia);
    }
    // The next object follows this one; a size smaller than what was read lands
    // inside it, and the walk still ends after its last object.
    position = objectSize >= kStreamEnd ? kStreamEnd : position + objectSize;
  }
  int32_t kind = kAsfKindOther;
  if (video) {
    kind = kAsfKindVideo;
    RawTrace("It may be a WMV file!\r\n");
  } else if (audio) {
    kind = kAsfKindAudio;
    RawTrace("It may be a WMA file!\r\n");
  } else {
    RawTrace("It may be an ASF file!\r\n");
  }
  // A size below 256, including the 0 left when no File Properties Object was met, is not
  // reported.
  if (size >= static_cast<uint64_t>(kMinReportedSize)) {
    m_Cache.Append(startSector, static_cast<int64_t>(std::min<uint64_t>(size, kMaxFileSize)), kind);
  }
  m_bInFile = 0;
}
