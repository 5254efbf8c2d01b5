// Names read from a disc become file names on the destination disk. A name never
// chooses where a file is written: separators and the names "." and ".." are
// replaced, so a found file always lands inside the folder it is saved to.
#pragma once

#include <string>

// The name as one path component: '/' and '\' become '_', "." becomes "_", ".."
// becomes "__", and an empty (or null) name becomes "_". Anything else is kept.
std::string MakeSafeFileName(const char* name);

// folder, a '/' unless folder is empty or already ends in one, and the safe form of
// name.
std::string BuildDestinationPath(const std::string& folder, const char* name);
