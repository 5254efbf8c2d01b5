#include "Recognisers/KJPGFileType.h"

#include <algorithm>
#include <new>

#include "Reader/KRawFileReader.h"
#include "Recognisers/ByteOrder.h"
#include "Recognisers/WalkCreators.h"
#include "Trace/RawTrace.h"

namespace {

constexpr int64_t kThreshold = 512;
// The walks never go further than this, whatever the maximum says.
constexpr uint64_t kWalkLimit = 0x4000000;
constexpr uint32_t kChunkBytes = 0x7E00;
// Identifier bytes 6 to 9 need ten bytes of sector.
constexpr int32_t kHeaderBytes = 10;

constexpr StreamingRule kRule = {nullptr, kThreshold, nullptr};

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }

}  // namespace

KJPGFileType::KJPGFileType() : KJPGFileType(kRawTypeJPG) {}

KJPGFileType::KJPGFileType(RawFileTypeIndex index)
    : KStreamingFileType(index, kRule), m_pChunk(new (std::nothrow) uint8_t[kChunkBytes]) {}

bool KJPGFileType::HasJpegSignature(const uint8_t* sector, int32_t sectorSize, const char* identifier) {
  if (!sector || sectorSize < kHeaderBytes) return false;
  if (sector[0] != 0xFF || sector[1] != 0xD8 || sector[2] != 0xFF) return false;
  for (int i = 0; i < 4; ++i) {
    if (Upper(sector[6 + i]) != Upper(static_cast<uint8_t>(identifier[i]))) return false;
  }
  return true;
}

bool KJPGFileType::IsJpegHeader(const uint8_t* sector, int32_t sectorSize) const {
  return HasJpegSignature(sector, sectorSize, "JFIF");
}

HeaderVerdict KJPGFileType::TestHeader(const Sector& sector) const {
  const uint32_t size = sector.bytes.size();
  if (!IsJpegHeader(sector.bytes.data(), size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(size)))
    return HeaderVerdict::NotHeader();
  // A false header (a signature in the middle of other data) is followed no further
  // than a real file of this type could reach.
  const uint64_t limit = std::min<uint64_t>(kWalkLimit, uint64_t(std::max<int64_t>(GetMaxFileSize(), 0)));
  const int64_t end = WalkMarkers(sector, limit);
  return end < 0 ? HeaderVerdict::NotHeader() : HeaderVerdict::Sized(end);
}

int64_t KJPGFileType::WalkMarkers(const Sector& sector, uint64_t limit) const {
  KRawFileReader reader(sector.block, sector.number);
  uint64_t position = 2;
  bool frameFound = false;
  // Segments, each skipped by its length, up to a baseline frame header or a scan header.
  while (position + 4 <= limit) {
    reader.Seek(static_cast<uint32_t>(position));
    uint8_t head[4];
    if (!reader.Read(head, sizeof(head)) || head[0] != 0xFF) break;
    const uint16_t length = LoadU16BE(head + 2);
    if (length < 2) break;
    position += 2 + uint64_t(length);
    if (head[1] == 0xC0 || head[1] == 0xDA) {
      frameFound = true;
      break;
    }
  }
  if (!frameFound || position >= limit) {
    RawTrace("Neither SOF nor SOS have been found<%u>!\r\n", static_cast<uint32_t>(position));
    return -1;
  }
  if (!m_pChunk) return -1;
  // Chunks overlap by one byte, so a marker split between two of them is found too.
  uint8_t* chunk = m_pChunk.get();
  while (position + 2 <= limit) {
    const auto count = static_cast<uint32_t>(std::min<uint64_t>(kChunkBytes, limit - position));
    reader.Seek(static_cast<uint32_t>(position));
    if (!reader.Read(chunk, count)) return -1;
    for (uint32_t x = 0; x + 1 < count; ++x) {
      if (chunk[x] == 0xFF && chunk[x + 1] == 0xD9) return static_cast<int64_t>(position + x + 2);
    }
    if (count < kChunkBytes) break;
    position += count - 1;
  }
  return -1;
}

IRawFileType* CreateJPGFileType() { return new (std::nothrow) KJPGFileType(); }
