/*
 * Wraps dlopen, dlsym and dlclose, and lists a folder's files by pattern. FindFiles gives bare
 * names, so a caller puts the folder in front before passing one to LoadLibrary; the handle then
 * serves GetProcAddress until FreeLibrary.
 */
#include "platform/PluginLibrary.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>

namespace platform {

LibraryHandle LoadLibrary(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* GetProcAddress(LibraryHandle library, const char* name) {
  if (!library || !name) return nullptr;
  return ::dlsym(library, name);
}

void FreeLibrary(LibraryHandle library) {
  if (library) ::dlclose(library);
}

std::vector<std::string> FindFiles(const std::string& folder, const char* pattern) {
  std::vector<std::string> names;
  if (!pattern || folder.empty()) return names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  std::string prefix = folder;
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  while (const dirent* entry = ::readdir(dir)) {
    if (::fnmatch(pattern, entry->d_name, FNM_CASEFOLD) != 0) continue;
    // stat follows links, so a link to a library counts as the library.
    struct stat info;
    if (::stat((prefix + entry->d_name).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  // readdir promises no order, so sorting is what makes the result the same for the same files.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace platform
