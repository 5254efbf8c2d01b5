// Where the program writes the folders it keeps beside itself ("ResumeRecovery",
// "temp", the crash page). One function decides, so every writer agrees.
#pragma once

#include <string>

namespace platform {

// The folder, without a trailing '/', in which the program writes its own files:
//   1. $ORVANE_WRITABLE_DIR when set and not empty (tests give each run its own);
//   2. the program's folder when this user can write it (a build tree, an unpacked copy);
//   3. $XDG_DATA_HOME/Orvane, by default ~/.local/share/Orvane, made (0700) when missing.
// Empty when none of these can be had.
std::string GetWritableProgramFolder();

// Makes path and every missing folder above it with the given mode. True when path is a
// folder afterwards.
bool MakeFolders(const std::string& path, unsigned mode);

}  // namespace platform
