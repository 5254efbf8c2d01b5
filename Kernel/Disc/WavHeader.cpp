#include "Kernel/Disc/WavHeader.h"

#include <cstring>

namespace {

void Put16(u8* p, u16 value) {
  p[0] = static_cast<u8>(value);
  p[1] = static_cast<u8>(value >> 8);
}

void Put32(u8* p, u32 value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(value >> (8 * i));
}

}  // namespace

std::array<u8, kWavHeaderBytes> MakeWavHeader(u32 dataBytes) {
  std::array<u8, kWavHeaderBytes> header{};
  u8* p = header.data();
  std::memcpy(p + 0, "RIFF", 4);
  Put32(p + 4, dataBytes + 38);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  Put32(p + 16, 18);
  Put16(p + 20, 1);       // PCM
  Put16(p + 22, 2);       // channels
  Put32(p + 24, 44100);   // samples per second
  Put32(p + 28, 176400);  // bytes per second
  Put16(p + 32, 4);       // block alignment
  Put16(p + 34, 16);      // bits per sample
  Put16(p + 36, 0);       // extra format bytes
  std::memcpy(p + 38, "data", 4);
  Put32(p + 42, dataBytes);
  return header;
}
