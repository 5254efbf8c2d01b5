// The result numbers of the program: Win32 error numbers, 0 meaning success, one
// table for the platform, the engine and the windows. The platform maps errno onto
// them here. A few carry a meaning of the engine's own, named by it.
#pragma once

namespace platform {

constexpr int kErrorSuccess = 0;
constexpr int kErrorInvalidFunction = 1;
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorInvalidData = 13;
constexpr int kErrorDeviceNotOpen = 15;   // the engine's: the device is not open
constexpr int kErrorNoVolume = 16;        // the engine's: a reader has no volume
constexpr int kErrorDiscNoVolume = 17;    // the engine's: the disc object has no volume
constexpr int kErrorFileExists = 80;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorInsufficientBuffer = 122;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorCancelled = 1223;
constexpr int kErrorFunctionFailed = 1627;
constexpr int kErrorNotReady = 4319;      // the engine's: the device is not ready

// Maps an errno value to the Win32 error number the engine reports.
int Win32ErrorFromErrno(int errnoValue);

}  // namespace platform
