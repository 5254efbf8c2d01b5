#include "Kernel/Disc/WavHeader.h"

#include <cstring>

#include "Kernel/Base/ByteOrder.h"

std::array<u8, kWavHeaderBytes> MakeWavHeader(u32 dataBytes) {
  std::array<u8, kWavHeaderBytes> header{};
  u8* p = header.data();
  std::memcpy(p + 0, "RIFF", 4);
  WriteLe32(p + 4, dataBytes + 38);
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  WriteLe32(p + 16, 18);
  WriteLe16(p + 20, 1);       // PCM
  WriteLe16(p + 22, 2);       // channels
  WriteLe32(p + 24, 44100);   // samples per second
  WriteLe32(p + 28, 176400);  // bytes per second
  WriteLe16(p + 32, 4);       // block alignment
  WriteLe16(p + 34, 16);      // bits per sample
  WriteLe16(p + 36, 0);       // extra format bytes
  std::memcpy(p + 38, "data", 4);
  WriteLe32(p + 42, dataBytes);
  return header;
}
