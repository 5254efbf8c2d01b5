// Checks of a raw MODE1 sector written without the code under test: a bit-at-a-time
// CRC for the EDC and the Reed-Solomon syndromes of every P and Q vector, computed
// with logarithm tables of GF(2^8) (x^8+x^4+x^3+x^2+1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace devicetest {

inline uint32_t BitwiseEdc(const uint8_t* data, size_t length) {
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xD8018001u : crc >> 1;
  }
  return crc;
}

inline uint32_t StoredEdc(const uint8_t* sector) {
  return uint32_t{sector[2064]} | (uint32_t{sector[2065]} << 8) | (uint32_t{sector[2066]} << 16) |
         (uint32_t{sector[2067]} << 24);
}

class GaloisField {
 public:
  GaloisField() {
    unsigned x = 1;
    for (int i = 0; i < 255; ++i) {
      exp_[i] = static_cast<uint8_t>(x);
      log_[x] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
  }
  uint8_t Multiply(uint8_t a, int alphaPower) const {
    if (a == 0) return 0;
    return exp_[(log_[a] + alphaPower) % 255];
  }

 private:
  std::array<uint8_t, 255> exp_{};
  std::array<int, 256> log_{};
};

// Vector v of n bytes (data then two parities) is a codeword when sum(v) = 0 and
// sum(v[i] * a^(n-1-i)) = 0.
template <typename ByteAt>
bool IsCodeword(const GaloisField& gf, size_t n, ByteAt at) {
  uint8_t s0 = 0;
  uint8_t s1 = 0;
  for (size_t i = 0; i < n; ++i) {
    s0 ^= at(i);
    s1 ^= gf.Multiply(at(i), static_cast<int>(n - 1 - i));
  }
  return s0 == 0 && s1 == 0;
}

// Counts the P and Q vectors of a raw sector that are not codewords.
inline int CountBadParityVectors(const uint8_t* sector) {
  GaloisField gf;
  const uint8_t* base = sector + 12;
  int bad = 0;
  for (size_t column = 0; column < 86; ++column) {  // 24 data bytes, then P at 2076 / 2162
    bool ok = IsCodeword(gf, 26, [&](size_t i) -> uint8_t {
      return i < 24 ? base[column + 86 * i] : base[2064 + column + 86 * (i - 24)];
    });
    bad += ok ? 0 : 1;
  }
  for (size_t diagonal = 0; diagonal < 52; ++diagonal) {  // 43 bytes, then Q at 2248 / 2300
    size_t start = (diagonal / 2) * 86 + (diagonal % 2);
    bool ok = IsCodeword(gf, 45, [&](size_t i) -> uint8_t {
      return i < 43 ? base[(start + 88 * i) % 2236] : base[2236 + diagonal + 52 * (i - 43)];
    });
    bad += ok ? 0 : 1;
  }
  return bad;
}

}  // namespace devicetest
