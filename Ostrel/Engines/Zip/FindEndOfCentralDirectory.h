// The end test of ZIP archives found at sector starts: the end-of-central-directory
// record of a single-disk archive.
#pragma once

#include <cstdint>

constexpr uint32_t kZipEndRecordSignature = 0x06054B50;  // "PK" 05 06
// The record without its comment; an archive comment is not counted.
constexpr uint32_t kZipEndRecordBytes = 22;

// The first position q with q + 8 < length where the record's signature is followed
// by a zero u32 (this disk and the central directory's disk both 0); *end = q + 22,
// which may lie past length. False when there is none.
bool FindEndOfCentralDirectory(const uint8_t* bytes, uint32_t length, uint32_t* end);
