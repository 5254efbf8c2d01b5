#include "platform/Device/Emulated/RawSector.h"

#include <array>
#include <cstring>

namespace platform::emulated {

namespace {

constexpr uint32_t kEdcPolynomial = 0xD8018001;

struct Tables {
  std::array<uint32_t, 256> edc{};
  std::array<uint8_t, 256> timesAlpha{};        // x * a in GF(2^8)
  std::array<uint8_t, 256> overOnePlusAlpha{};  // x / (1 + a)
};

Tables MakeTables() {
  Tables t;
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i;
    for (int bit = 0; bit < 8; ++bit) r = (r >> 1) ^ ((r & 1) ? kEdcPolynomial : 0);
    t.edc[i] = r;
    uint32_t doubled = (i << 1) ^ ((i & 0x80) ? 0x11D : 0);
    t.timesAlpha[i] = static_cast<uint8_t>(doubled);
    t.overOnePlusAlpha[i ^ doubled] = static_cast<uint8_t>(i);
  }
  return t;
}

const Tables& GetTables() {
  static const Tables tables = MakeTables();
  return tables;
}

// The vectors of both codes are byte columns of the 16-bit word matrix that starts at
// sector byte 12. A vector of n data bytes d[i] gets two parity bytes p0, p1 with
//   sum(v) = 0 and sum(v[i] * a^(n+1-i)) = 0   over v = d[0..n-1], p0, p1.
// Horner gives A = sum(d[i] * a^(n+1-i)) and B = sum(d[i]); then p0 = (A+B)/(1+a),
// p1 = B + p0. Vector j starts at byte `first(j)`, steps by `step` and wraps at `span`;
// its parities land at out[j] and out[j + vectors].
template <typename FirstByte>
void ComputeParity(const uint8_t* base, size_t vectors, size_t length, size_t step,
                   size_t span, FirstByte first, uint8_t* out) {
  const Tables& t = GetTables();
  for (size_t j = 0; j < vectors; ++j) {
    size_t index = first(j);
    uint8_t horner = 0;
    uint8_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
      uint8_t d = base[index];
      index += step;
      if (index >= span) index -= span;
      sum ^= d;
      horner = t.timesAlpha[horner ^ d];
    }
    uint8_t p0 = t.overOnePlusAlpha[t.timesAlpha[horner] ^ sum];
    out[j] = p0;
    out[j + vectors] = static_cast<uint8_t>(p0 ^ sum);
  }
}

uint8_t ToBcd(uint32_t value) { return static_cast<uint8_t>(((value / 10) << 4) | (value % 10)); }

}  // namespace

uint32_t ComputeEdc(const uint8_t* data, size_t length) {
  const Tables& t = GetTables();
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) crc = (crc >> 8) ^ t.edc[(crc ^ data[i]) & 0xFF];
  return crc;
}

void ComputeEccP(uint8_t* sector) {
  // 86 columns of 24 bytes over bytes 12-2075; parity at 2076.
  ComputeParity(sector + 12, 86, 24, 86, 86 * 24, [](size_t j) { return j; }, sector + 2076);
}

void ComputeEccQ(uint8_t* sector) {
  // 52 diagonals of 43 bytes over bytes 12-2247 (P parity included); parity at 2248.
  ComputeParity(sector + 12, 52, 43, 88, 52 * 43,
                [](size_t j) { return (j / 2) * 86 + (j % 2); }, sector + 2248);
}

void LbaToHeaderMsf(uint32_t lba, uint8_t msf[3]) {
  uint64_t address = uint64_t{lba} + kLeadInFrames;
  msf[0] = ToBcd(static_cast<uint32_t>((address / (60 * 75)) % 100));
  msf[1] = ToBcd(static_cast<uint32_t>((address / 75) % 60));
  msf[2] = ToBcd(static_cast<uint32_t>(address % 75));
}

void BuildMode1Sector(uint32_t lba, const uint8_t* userData, uint8_t* sector) {
  std::memset(sector, 0, kRawSectorSize);
  std::memset(sector + 1, 0xFF, 10);
  LbaToHeaderMsf(lba, sector + 12);
  sector[15] = 1;
  std::memcpy(sector + kMode1UserDataOffset, userData, kUserDataSize);
  uint32_t edc = ComputeEdc(sector, 2064);
  for (int i = 0; i < 4; ++i) sector[2064 + i] = static_cast<uint8_t>(edc >> (8 * i));
  ComputeEccP(sector);
  ComputeEccQ(sector);
}

}  // namespace platform::emulated
