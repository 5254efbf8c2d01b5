/*
 * Decides whether bytes from the disc are a descriptor, testing the cheap tag fields before the
 * CRC. The CRC goes byte by byte through a table built at compile time.
 */
#include "Kernel/Udf/UdfTag.h"

#include <array>

#include "Kernel/Udf/UdfBytes.h"
#include "Kernel/Udf/UdfConstants.h"

namespace udf {

namespace {

// Each entry is the CRC of one byte value. Entry 1 is 0x1021: 0x0100 reaches 0x8000 after seven
// shifts, and the eighth folds in the polynomial. Bits pushed above 15 are dropped by the cast.
constexpr std::array<u16, 256> MakeCrcTable() {
  std::array<u16, 256> table{};
  for (u32 i = 0; i < 256; ++i) {
    u32 value = i << 8;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1;
    }
    table[i] = static_cast<u16>(value);
  }
  return table;
}

constexpr std::array<u16, 256> kCrcTable = MakeCrcTable();

}  // namespace

u16 Crc16(const u8* data, size_t length) {
  u16 crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc = static_cast<u16>((crc << 8) ^ kCrcTable[((crc >> 8) ^ data[i]) & 0xFF]);
  }
  return crc;
}

u8 TagChecksum(const u8* tag) {
  u32 sum = 0;
  for (int i = 0; i < 16; ++i) {
    // Byte 4 holds the checksum itself.
    if (i != 4) sum += tag[i];
  }
  return static_cast<u8>(sum);
}

bool ReadTag(std::span<const u8> bytes, UdfTag* tag) {
  if (bytes.size() < kTagBytes) return false;
  const u8* p = bytes.data();
  tag->identifier = ReadLe16(p);
  tag->version = ReadLe16(p + 2);
  tag->crc = ReadLe16(p + 8);
  tag->crcLength = ReadLe16(p + 10);
  tag->location = ReadLe32(p + 12);
  return true;
}

bool IsSoundDescriptor(std::span<const u8> bytes, u16 identifier, UdfTag* out) {
  UdfTag tag;
  if (!ReadTag(bytes, &tag)) return false;
  if (identifier != 0 && tag.identifier != identifier) return false;
  if (tag.version != 2 && tag.version != 3) return false;
  if (TagChecksum(bytes.data()) != bytes[4]) return false;
  if (tag.crcLength >= kMaxCrcLength) return false;
  // This must come before Crc16, which reads crcLength bytes unchecked. The subtraction cannot
  // wrap, as ReadTag has required a whole tag.
  if (tag.crcLength > bytes.size() - kTagBytes) return false;
  if (Crc16(bytes.data() + kTagBytes, tag.crcLength) != tag.crc) return false;
  if (out) *out = tag;
  return true;
}

}  // namespace udf
