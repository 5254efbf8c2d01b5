/*
 * Wraps POSIX file calls and reports their failures as Win32 error codes. The opening functions
 * return a descriptor, or kInvalidFileHandle with the reason in an optional out-parameter, while
 * the other operations return the code itself and PathExists a plain yes or no. Reading and
 * writing repeat the system call until the full length is done or an error occurs, and reading
 * also stops at the end of the file.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Win32Error.h"

namespace platform {

namespace {

// Call this right after the failed call, before anything else can change errno. An errno that
// translates to success becomes a general failure, so callers never mistake a failed call for a
// good one.
int LastError() {
  const int error = Win32ErrorFromErrno(errno);
  return error != kErrorSuccess ? error : kErrorFunctionFailed;
}

}  // namespace

FileHandle CreateNewFile(const std::string& path, int* error) {
  // O_EXCL with O_CREAT also refuses a symbolic link of that name, so a name can
  // never lead the write somewhere else.
  FileHandle file;
  do {
    file = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  } while (file < 0 && errno == EINTR);
  if (error) *error = file < 0 ? LastError() : kErrorSuccess;
  return file < 0 ? kInvalidFileHandle : file;
}

namespace {

// The mode 0644 takes effect only when flags contain O_CREAT; for plain reading it is ignored.
FileHandle OpenWithFlags(const std::string& path, int flags, int* error) {
  FileHandle file;
  do {
    file = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  } while (file < 0 && errno == EINTR);
  if (error) *error = file < 0 ? LastError() : kErrorSuccess;
  return file < 0 ? kInvalidFileHandle : file;
}

}  // namespace

FileHandle OpenFileForReading(const std::string& path, int* error) { return OpenWithFlags(path, O_RDONLY, error); }

FileHandle CreateOrTruncateFile(const std::string& path, int* error) {
  return OpenWithFlags(path, O_RDWR | O_CREAT | O_TRUNC, error);
}

// The end of the file is not an error: asking for 100 bytes of a 60-byte file returns success with
// a count of 60, so callers must compare the count.
int ReadFile(FileHandle file, void* buffer, uint32_t length, uint32_t* read) {
  char* data = static_cast<char*>(buffer);
  uint32_t done = 0;
  int result = file < 0 || (length > 0 && !buffer) ? kErrorInvalidParameter : kErrorSuccess;
  while (result == kErrorSuccess && done < length) {
    const ssize_t n = ::read(file, data + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      result = LastError();
    } else if (n == 0) {
      break;
    } else {
      done += static_cast<uint32_t>(n);
    }
  }
  if (read) *read = done;
  return result;
}

int SyncFile(FileHandle file) {
  if (file < 0) return kErrorInvalidParameter;
  // EINVAL and EROFS say that this kind of file cannot be synced, as with a pipe, and are taken as
  // success.
  if (::fsync(file) != 0 && errno != EINVAL && errno != EROFS) return LastError();
  return kErrorSuccess;
}

int WriteFile(FileHandle file, const void* buffer, uint32_t length, uint32_t* written) {
  const char* data = static_cast<const char*>(buffer);
  uint32_t done = 0;
  int result = kErrorSuccess;
  if (file < 0) {
    result = kErrorInvalidParameter;
  } else if (length > 0 && !buffer) {
    result = kErrorInvalidParameter;
  }
  while (result == kErrorSuccess && done < length) {
    const ssize_t n = ::write(file, data + done, length - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      result = LastError();
    } else if (n == 0) {
      // Without this, a write that takes no bytes would repeat forever.
      result = kErrorFunctionFailed;
    } else {
      done += static_cast<uint32_t>(n);
    }
  }
  // Set on failure too, so the caller can tell how much was written before the error.
  if (written) *written = done;
  return result;
}

int CloseFile(FileHandle file) {
  if (file < 0) return kErrorSuccess;
  // Linux releases the descriptor even when close reports an error, so it is never
  // retried.
  if (::close(file) != 0 && errno != EINTR) return LastError();
  return kErrorSuccess;
}

int GetFreeSpace(const std::string& path, uint64_t* freeBytes) {
  if (freeBytes) *freeBytes = 0;
  struct statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return LastError();
  // f_bavail leaves out blocks reserved for privileged users and counts in units of f_frsize: 1000
  // blocks of 4096 give 4096000 bytes.
  if (freeBytes) *freeBytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  return kErrorSuccess;
}

// Creates one level only; a missing parent or an existing entry of that name is an error.
int CreateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) return LastError();
  return kErrorSuccess;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a dangling symbolic link counts as existing, matching what
  // CreateNewFile refuses. Any failure gives false, including a parent folder that may not be
  // searched.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace platform
