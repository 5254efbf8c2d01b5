/*
 * Converts between a compact list of sector records and a full medium image. Decoding zeroes the
 * medium, copies in each record, and then, if asked, repairs the UDF tags at the start of the
 * written sectors so that mutated descriptors still pass their checks. Encoding goes the other way
 * and leaves the tags as they are.
 */
#include "support/SparseMedium.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Udf/UdfTag.h"

namespace fuzzing {

namespace {

constexpr size_t kTagBytes = 16;
constexpr uint16_t kTagFid = 257;
constexpr uint16_t kTagFileEntry = 261;
constexpr uint16_t kTagExtendedFileEntry = 266;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// The top byte is widened first, since shifting a value of 0x80 or more by 24 would not fit an
// int.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

bool LooksLikeTag(const uint8_t* p, size_t room) {
  if (room < kTagBytes) return false;
  const uint16_t id = Le16(p);
  return (id >= 1 && id <= 9) || (id >= 256 && id <= 266);
}

// Makes the CRC (over what the tag covers, cut to the room there is) and the checksum
// of the descriptor at p right.
void FixTag(uint8_t* p, size_t room) {
  // Needs room of at least kTagBytes, or the subtraction wraps; the callers check for that.
  const size_t covered = std::min<size_t>(Le16(p + 10), room - kTagBytes);
  const uint16_t crc = udf::Crc16(p + kTagBytes, covered);
  p[8] = static_cast<uint8_t>(crc);
  p[9] = static_cast<uint8_t>(crc >> 8);
  // The checksum covers the CRC bytes too, so it has to be computed after them.
  p[4] = udf::TagChecksum(p);
}

// The identifier descriptors that follow one another from p.
void FixFidRun(uint8_t* p, size_t room) {
  size_t at = 0;
  while (at + 38 <= room && Le16(p + at) == kTagFid) {
    // Fixed part, implementation use and name, rounded up to 4: 38 + 0 + 9 = 47 gives 48. The
    // result is at least 40, so the loop moves on even for damaged lengths.
    const size_t length = (38 + Le16(p + at + 36) + p[at + 19] + 3) & ~size_t{3};
    FixTag(p + at, room - at);
    at += length;
  }
}

// A file entry's embedded data first (its CRC covers them), then the entry.
void FixDescriptor(uint8_t* p, size_t room) {
  const uint16_t id = Le16(p);
  if (id == kTagFid) return FixFidRun(p, room);
  // The room of 220 keeps the length field at 208 and the start at 216 inside the buffer for both
  // kinds of entry.
  if ((id == kTagFileEntry || id == kTagExtendedFileEntry) && room >= 220 && (p[34] & 7) == 3) {
    const bool extended = id == kTagExtendedFileEntry;
    const size_t eaLength = Le32(p + (extended ? 208 : 168));
    const size_t start = (extended ? 216 : 176) + eaLength;
    // Testing eaLength by itself first stops a huge value from wrapping the sum where size_t has
    // 32 bits. Embedded data that do not begin with an identifier descriptor are left alone.
    if (eaLength < room && start < room) FixFidRun(p + start, room - start);
  }
  FixTag(p, room);
}

}  // namespace

void DecodeSparseMedium(const uint8_t* data, size_t size, uint32_t maxSectors, bool udfTags, SparseMedium* medium) {
  // Reset before the size check, so an input that is too short leaves an empty medium and not the
  // previous one.
  medium->mode = 0;
  medium->bytes.clear();
  if (size < 3) return;
  medium->mode = data[0];
  const uint32_t sectors = std::min<uint32_t>(Le16(data + 1), maxSectors);
  medium->bytes.assign(size_t{sectors} * kSparseSectorBytes, 0);
  if (sectors == 0) return;
  std::vector<uint32_t> written;
  for (size_t at = 3; at + 4 <= size;) {
    const uint32_t sector = Le16(data + at) % sectors;
    // The cut length is also what the cursor advances by: a stated 5000 copies 2048 bytes, and the
    // next record header is read right after those.
    const size_t length = std::min<size_t>({Le16(data + at + 2), kSparseSectorBytes, size - at - 4});
    std::memcpy(medium->bytes.data() + size_t{sector} * kSparseSectorBytes, data + at + 4, length);
    written.push_back(sector);
    at += 4 + length;
  }
  if (!udfTags || (medium->mode & kSparseKeepChecksums)) return;
  // Runs once all records are in place, because a later record may overwrite a sector that an
  // earlier one filled.
  for (const uint32_t sector : written) {
    uint8_t* p = medium->bytes.data() + size_t{sector} * kSparseSectorBytes;
    if (LooksLikeTag(p, kSparseSectorBytes)) FixDescriptor(p, kSparseSectorBytes);
  }
}

std::vector<uint8_t> EncodeSparseMedium(const std::vector<uint8_t>& image, uint8_t mode) {
  const size_t sectors = image.size() / kSparseSectorBytes;
  std::vector<uint8_t> out = {mode, static_cast<uint8_t>(sectors), static_cast<uint8_t>(sectors >> 8)};
  for (size_t s = 0; s < sectors && s <= 0xFFFF; ++s) {
    const uint8_t* p = image.data() + s * kSparseSectorBytes;
    size_t length = kSparseSectorBytes;
    while (length > 0 && p[length - 1] == 0) --length;
    // The decoder starts from zeros, so an empty sector needs no record.
    if (length == 0) continue;
    out.insert(out.end(), {static_cast<uint8_t>(s), static_cast<uint8_t>(s >> 8), static_cast<uint8_t>(length),
                           static_cast<uint8_t>(length >> 8)});
    out.insert(out.end(), p, p + length);
  }
  return out;
}

}  // namespace fuzzing
