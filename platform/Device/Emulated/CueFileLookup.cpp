/*
 * Turns the file name from a cue sheet into a path, trying looser matches only after stricter ones
 * fail. The name as written is tested first, then its last part in the sheet's folder, and at the
 * end the folder is scanned with ASCII case folded. A later step overwrites the path output only
 * when it succeeds, so a failed lookup still leaves the path that was tried first.
 */
#include "platform/Device/Emulated/CueFileLookup.h"

#include <system_error>

namespace platform::emulated {

namespace fs = std::filesystem;

namespace {

bool Exists(const fs::path& path) {
  std::error_code ignored;
  return fs::exists(path, ignored);
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

CueFileLookup FindCueSheetFile(const fs::path& cueFolder, const std::string& name, fs::path* path) {
  const fs::path named(name);
  *path = named.is_absolute() ? named : cueFolder / named;
  if (Exists(*path)) return CueFileLookup::kFound;
  const size_t slash = name.find_last_of("/\\");
  const std::string lastPart = slash == std::string::npos ? name : name.substr(slash + 1);
  // A name that ends in a slash has no last part to look for.
  if (lastPart.empty()) return CueFileLookup::kMissing;
  if (slash != std::string::npos && Exists(cueFolder / lastPart)) {
    *path = cueFolder / lastPart;
    return CueFileLookup::kFound;
  }

  std::error_code error;
  fs::directory_iterator entries(cueFolder.empty() ? fs::path(".") : cueFolder, error);
  if (error) return CueFileLookup::kMissing;
  fs::path match;
  int matches = 0;
  for (const fs::directory_entry& entry : entries) {
    std::error_code ignored;
    if (entry.is_directory(ignored)) continue;
    if (!SameIgnoringCase(entry.path().filename().string(), lastPart)) continue;
    match = cueFolder / entry.path().filename();
    // The scan stops at the second match, since picking one would depend on directory order.
    if (++matches > 1) return CueFileLookup::kAmbiguous;
  }
  if (matches == 0) return CueFileLookup::kMissing;
  *path = match;
  return CueFileLookup::kFound;
}

}  // namespace platform::emulated
