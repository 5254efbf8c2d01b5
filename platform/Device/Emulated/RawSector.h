// Raw 2352-byte CD sectors: the layout a drive returns for READ CD with every field
// asked for, and the error-detection and -correction codes of a MODE1 sector.
//
// MODE1 sector: 0 sync (00, ten FF, 00), 12 header (BCD minute, second, frame of the
// address LBA + 150, then mode 1), 16 user data (2048), 2064 EDC (CRC-32 with the
// reversed polynomial 0xD8018001 over bytes 0-2063, little-endian), 2068 eight zero
// bytes, 2076 P parity (172), 2248 Q parity (104). The parities are Reed-Solomon
// codes over GF(2^8) (x^8+x^4+x^3+x^2+1) over bytes 12-2075 (P) and 12-2247 (Q).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::emulated {

constexpr size_t kRawSectorSize = 2352;
constexpr size_t kUserDataSize = 2048;
constexpr size_t kMode1UserDataOffset = 16;
constexpr size_t kMode2Form1UserDataOffset = 24;
constexpr uint32_t kLeadInFrames = 150;  // address of LBA 0 is 00:02:00

// CRC used by the EDC field of CD sectors (no initial or final inversion).
uint32_t ComputeEdc(const uint8_t* data, size_t length);

// Fills the P and Q parity of a MODE1 sector whose bytes 12-2075 are final.
void ComputeEccP(uint8_t* sector);
void ComputeEccQ(uint8_t* sector);

// Minute, second and frame of an LBA as the sector header carries it (LBA + 150).
// Minutes past 99 cannot be written in BCD; they wrap at 100.
void LbaToHeaderMsf(uint32_t lba, uint8_t msf[3]);

// Writes a complete MODE1 raw sector for 2048 bytes of user data.
void BuildMode1Sector(uint32_t lba, const uint8_t* userData, uint8_t* sector);

}  // namespace platform::emulated
