// Files and folders as the engine needs them: creating a new file without ever
// replacing one, writing all of a buffer, closing, free space and folders. Every
// failure is reported as a Win32 error number (see Win32Error.h).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

using FileHandle = int;
constexpr FileHandle kInvalidFileHandle = -1;

// Creates a new file for reading and writing with ordinary permissions. An existing
// file (or a link of that name, even a dangling one) is never opened or replaced:
// the answer is then kInvalidFileHandle with error 80. error is 0 on success.
FileHandle CreateNewFile(const std::string& path, int* error);

// Opens an existing file for reading only, so a file the user may only read (or one on
// a read-only medium) opens too; kInvalidFileHandle with the error number when it
// cannot. error is 0 on success.
FileHandle OpenFileForReading(const std::string& path, int* error);
// Opens a file for reading and writing, made empty, creating it when missing.
FileHandle CreateOrTruncateFile(const std::string& path, int* error);

// Reads until length bytes arrived or the file ended. Returns 0, or the error number
// of the failure; read receives the bytes that arrived either way.
int ReadFile(FileHandle file, void* buffer, uint32_t length, uint32_t* read);

// Writes all length bytes, retrying short writes. Returns 0, or the error number of
// the failure (1627 when the system reports none); written receives the bytes that
// reached the file either way.
int WriteFile(FileHandle file, const void* buffer, uint32_t length, uint32_t* written);

// Asks the system to put the file's data on its disk: 0, or the error number. A
// file system that cannot sync (or is read-only) counts as success.
int SyncFile(FileHandle file);

// Closes the file unless it is the invalid handle. 0, or the error number the system
// gave for the close (a delayed write failure shows here on some file systems).
int CloseFile(FileHandle file);

// Bytes available to this user on the volume holding path. 0 or an error number;
// freeBytes is 0 on failure.
int GetFreeSpace(const std::string& path, uint64_t* freeBytes);

// Makes one folder. 0, 80 when something of that name exists, or another error number.
int CreateFolder(const std::string& path);

// True when a file, folder or link of that name exists.
bool PathExists(const std::string& path);

}  // namespace platform
