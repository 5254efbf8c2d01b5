// Loading shared libraries at run time and finding them in a folder: the stand-ins of
// LoadLibraryA, GetProcAddress, FreeLibrary and the file search over a name pattern.
#pragma once

#include <string>
#include <vector>

namespace platform {

using LibraryHandle = void*;

// Loads the library at path with every symbol resolved now; null when it cannot be loaded.
LibraryHandle LoadLibrary(const std::string& path);
// The address of an exported symbol, or null.
void* GetProcAddress(LibraryHandle library, const char* name);
// Drops one reference taken by LoadLibrary.
void FreeLibrary(LibraryHandle library);

// Names of the files in folder whose names match pattern ('*' any run, '?' any one
// character; letters match whatever their case, as the file search does), sorted by
// name byte by byte. Folders are left out; an empty folder name, or a folder that
// cannot be read, gives nothing (never the current folder).
std::vector<std::string> FindFiles(const std::string& folder, const char* pattern);

}  // namespace platform
