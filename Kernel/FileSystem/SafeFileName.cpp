/*
 * Turns a name into one path component by replacing characters one for one, so different names can
 * meet: "a/b" and "a\b" both become "a_b".
 */
#include "Kernel/FileSystem/SafeFileName.h"

#include <cstring>

std::string MakeSafeFileName(const char* name) {
  if (!name || !*name) return "_";
  if (std::strcmp(name, ".") == 0) return "_";
  if (std::strcmp(name, "..") == 0) return "__";
  std::string safe(name);
  for (char& c : safe) {
    if (c == '/' || c == '\\') c = '_';
  }
  return safe;
}

std::string BuildDestinationPath(const std::string& folder, const char* name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += MakeSafeFileName(name);
  return path;
}
