// The 46-byte header of the WAV files audio tracks are written as: 16-bit stereo PCM
// at 44100 samples per second, a format chunk of 18 bytes (no extra format bytes),
// then the data chunk. Little-endian.
#pragma once

#include <array>

#include "Kernel/Base/Types.h"

constexpr u32 kWavHeaderBytes = 46;
// The three pieces the header is written in: RIFF and the format chunk's head, the
// format fields, the data chunk's head.
constexpr u32 kWavHeaderPieces[] = {20, 18, 8};
// The most data bytes a header can announce (its RIFF size is the data size + 38),
// kept to whole sample frames.
constexpr u32 kWavMaxDataBytes = (0xFFFFFFFFu - 38u) & ~3u;

std::array<u8, kWavHeaderBytes> MakeWavHeader(u32 dataBytes);
