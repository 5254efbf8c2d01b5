/*
 * Picks the folder for the program's own files by trying the candidates in order and stopping at
 * the first that serves. The override and the user folder are made when missing; the program's
 * folder is only tested.
 */
#include "platform/WritableFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/ProgramPath.h"

namespace platform {

namespace {

// A lone "/" is kept, as stripping it would leave an empty path.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string UserDataFolder() {
  std::string base = EnvironmentValue("XDG_DATA_HOME");
  if (base.empty() || base[0] != '/') {
    const std::string home = EnvironmentValue("HOME");
    if (home.empty()) return {};
    base = home + "/.local/share";
  }
  return WithoutTrailingSlash(base) + "/Orvane";
}

}  // namespace

bool MakeFolders(const std::string& path, unsigned mode) {
  if (path.empty()) return false;
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const size_t slash = path.find_last_of('/');
  // Missing parents get 0755 and only the last folder gets mode. For "/a/b" the recursion makes
  // "/a" and stops at the slash at index 0.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash), 0755)) {
    return false;
  }
  // EEXIST may mean another process made the folder since the first stat; the stat below decides.
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) return false;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string GetWritableProgramFolder() {
  const std::string overridden = EnvironmentValue("ORVANE_WRITABLE_DIR");
  if (!overridden.empty()) {
    const std::string folder = WithoutTrailingSlash(overridden);
    // An override that cannot be made gives an empty answer; the other candidates are not tried.
    return MakeFolders(folder, 0700) ? folder : std::string();
  }
  const std::string programFolder = WithoutTrailingSlash(FolderOfPath(GetProgramPath()));
  if (!programFolder.empty() && ::access(programFolder.c_str(), W_OK | X_OK) == 0) {
    return programFolder;
  }
  const std::string userFolder = UserDataFolder();
  return MakeFolders(userFolder, 0700) ? userFolder : std::string();
}

}  // namespace platform
