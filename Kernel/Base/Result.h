// Result numbers of the engine: Win32 error numbers, 0 meaning success.
#pragma once

namespace kernel {

constexpr int kResultSuccess = 0;
constexpr int kResultOutOfMemory = 8;
constexpr int kResultDeviceNotOpen = 15;
constexpr int kResultNoVolume = 16;
constexpr int kResultDiscNoVolume = 17;
constexpr int kResultFileExists = 80;
constexpr int kResultInvalidParameter = 87;
constexpr int kResultCancelled = 1223;
constexpr int kResultFailed = 1627;
constexpr int kResultNotReady = 4319;

}  // namespace kernel
