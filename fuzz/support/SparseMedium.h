// A whole medium described by few bytes, for the image targets: most of a medium is
// zeros, and a mutation should land in the descriptors, not in the gaps.
//
//   u8 mode        bit 0: keep the UDF tag checksums and CRCs as given (otherwise
//                  they are made right, so mutations reach past the checks);
//                  bits 1-7: the target's own choices
//   u16 sectors    the medium's size in 2048-byte sectors (little-endian, capped)
//   records        u16 sector (modulo the size), u16 length (at most 2048), then
//                  that many bytes, written from the start of the sector
//
// Every sector no record writes is zeros; a record cut short by the end of the input
// writes what is there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzing {

constexpr uint8_t kSparseKeepChecksums = 1;
constexpr uint32_t kSparseSectorBytes = 2048;

struct SparseMedium {
  uint8_t mode = 0;
  std::vector<uint8_t> bytes;  // whole sectors
};

// Decodes input into at most maxSectors sectors of medium. With udfTags (and mode bit
// 0 clear), the tag checksum and CRC of every UDF descriptor a record starts, of the
// file identifier descriptors that follow one another in it, and of those embedded in
// a file entry, are recomputed. The medium's buffer is reused: a target that keeps one
// medium for every input allocates its megabytes once, not per input.
void DecodeSparseMedium(const uint8_t* data, size_t size, uint32_t maxSectors, bool udfTags, SparseMedium* medium);

// The input that decodes to image (whole sectors): a record per sector holding
// anything but zeros, its trailing zeros left out.
std::vector<uint8_t> EncodeSparseMedium(const std::vector<uint8_t>& image, uint8_t mode);

}  // namespace fuzzing
