// Explicit-endian reads and writes of numbers in byte spans: the one way the engine
// takes numbers from disc structures and puts them into its saved records. Callers
// check the bounds of the span first; these only assemble bytes.
#pragma once

#include "Kernel/Base/Types.h"

inline u16 ReadLe16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }
inline u32 ReadLe32(const u8* p) {
  return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24;
}
inline u64 ReadLe64(const u8* p) { return u64{ReadLe32(p)} | u64{ReadLe32(p + 4)} << 32; }

inline u16 ReadBe16(const u8* p) { return static_cast<u16>((p[0] << 8) | p[1]); }
inline u32 ReadBe32(const u8* p) {
  return u32{p[0]} << 24 | u32{p[1]} << 16 | u32{p[2]} << 8 | u32{p[3]};
}

inline void WriteLe16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
}
inline void WriteLe32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
inline void WriteLe64(u8* p, u64 v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}
inline void WriteBe16(u8* p, u16 v) {
  p[0] = static_cast<u8>(v >> 8);
  p[1] = static_cast<u8>(v);
}
inline void WriteBe32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * (3 - i)));
}
