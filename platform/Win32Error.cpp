/*
 * Turns errno values into the engine's error numbers; any value without a case of its own becomes
 * kErrorFunctionFailed, so no failure passes as success.
 */
#include "platform/Win32Error.h"

#include <cerrno>

namespace platform {

int Win32ErrorFromErrno(int errnoValue) {
  switch (errnoValue) {
    case 0: return kErrorSuccess;
    case EEXIST: return kErrorFileExists;
    case ENOENT: return kErrorFileNotFound;
    case EACCES:
    case EPERM: return kErrorAccessDenied;
    case ENOSPC: return kErrorDiskFull;
    case EIO: return kErrorIoDevice;
    case ENOMEM: return kErrorNotEnoughMemory;
    default: return kErrorFunctionFailed;
  }
}

}  // namespace platform
