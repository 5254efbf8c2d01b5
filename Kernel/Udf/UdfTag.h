// The 16-byte tag that starts every UDF descriptor, and the checks that make a run
// of bytes trustworthy as a descriptor: the tag checksum, the descriptor version and
// the CRC over the bytes the tag says it covers.
#pragma once

#include <span>

#include "Kernel/Base/Types.h"

namespace udf {

struct UdfTag {
  u16 identifier = 0;
  u16 version = 0;
  u16 crc = 0;
  u16 crcLength = 0;
  u32 location = 0;
};

// The CRC of ECMA-167 (polynomial x^16 + x^12 + x^5 + 1, initial value 0).
u16 Crc16(const u8* data, size_t length);

// The checksum byte of a tag: the sum of bytes 0-3 and 5-15, modulo 256.
u8 TagChecksum(const u8* tag);

// The tag's fields when bytes hold at least a whole tag, else false.
bool ReadTag(std::span<const u8> bytes, UdfTag* tag);

// True when bytes start with a sound descriptor tag: its checksum matches, its
// version is 2 or 3, and its CRC matches the crcLength bytes after the tag, which
// must lie within bytes (a CRC length of 0 stands for no CRC and needs a CRC of 0).
// identifier, when nonzero, must match as well. tag receives the fields when given.
bool IsSoundDescriptor(std::span<const u8> bytes, u16 identifier, UdfTag* tag = nullptr);

}  // namespace udf
