// The one table of the readers the factory can make, searched in order: the first
// row with the asked type makes the reader.
#pragma once

#include <span>

class IFileSystem;

using FileSystemCreateFn = IFileSystem* (*)();

struct FileSystemCreator {
  int type;
  FileSystemCreateFn create;  // null when the reader cannot be made
};

// Defined at the top of the engine (Kernel/Engine), which knows every reader.
// Rows 2 FAT, 8 disc object, 5 ISO9660, 6 Joliet, 7 UDF, 4 Deep Scan.
std::span<const FileSystemCreator> GetFileSystemCreatorTable();
