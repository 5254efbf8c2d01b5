// Where the running program lives, as the module file name gives it on Windows.
#pragma once

#include <string>

namespace platform {

// Full path of the running program's file; empty when it cannot be read.
std::string GetProgramPath();

// The folder part of a path, up to and including its last '/'; empty when it has none.
std::string FolderOfPath(const std::string& path);

}  // namespace platform
