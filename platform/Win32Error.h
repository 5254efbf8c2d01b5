// The engine reports Win32 error numbers; the platform maps errno onto them here.
#pragma once

namespace platform {

constexpr int kErrorSuccess = 0;
constexpr int kErrorInvalidFunction = 1;
constexpr int kErrorFileNotFound = 2;
constexpr int kErrorAccessDenied = 5;
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorInvalidData = 13;
constexpr int kErrorFileExists = 80;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorDiskFull = 112;
constexpr int kErrorInsufficientBuffer = 122;
constexpr int kErrorIoDevice = 1117;
constexpr int kErrorFunctionFailed = 1627;

// Maps an errno value to the Win32 error number the engine reports.
int Win32ErrorFromErrno(int errnoValue);

}  // namespace platform
