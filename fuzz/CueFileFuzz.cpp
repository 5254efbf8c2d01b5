// Finding a cue sheet's FILE: a folder holding up to four files named by the input
// (one name a line, the last line the name the sheet gives), looked up as the
// emulated drive does. A found file exists and is the name as written, its last part,
// or a file of the sheet's folder that matches it without regard to case; two such
// files are refused; nothing is reported missing that one of them matches. When the
// file is found, a one-track sheet naming it is opened as a disc.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/Device/Emulated/CueFileLookup.h"
#include "platform/Device/Emulated/DiscImage.h"

namespace {

namespace fs = std::filesystem;
using platform::emulated::CueFileLookup;

constexpr size_t kMaxFiles = 4;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    fs::path path = fs::path(tmp && *tmp ? tmp : "/tmp") / ("orvane-cuefile-fuzz-" + std::to_string(::getpid()));
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(Folder(), ignored);
    });
    return path;
  }();
  return folder;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Fold(a[i]) != Fold(b[i])) return false;
  }
  return true;
}

// A name a file can have: no '/', no NUL, not "." or "..", at most 60 bytes.
bool IsFileName(const std::string& name) {
  return !name.empty() && name.size() <= 60 && name != "." && name != ".." &&
         name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size() && lines.size() <= kMaxFiles) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

size_t CaseMatches(const std::string& lastPart) {
  size_t matches = 0;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder(), error)) {
    if (entry.is_regular_file() && SameIgnoringCase(entry.path().filename().string(), lastPart)) ++matches;
  }
  return matches;
}

void OpenAsDisc(const fs::path& file) {
  std::string name = file.filename().string();
  if (name.find('"') != std::string::npos || name.find('\r') != std::string::npos) return;
  const fs::path cue = Folder() / "sheet.cue";
  std::ofstream(cue, std::ios::binary | std::ios::trunc)
      << "FILE \"" << name << "\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  std::unique_ptr<platform::emulated::DiscImage> image;
  std::string detail;
  platform::emulated::DiscImage::Open(cue.string(), &image, &detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines = Lines(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string wanted = lines.back();
  lines.pop_back();
  std::error_code error;
  fs::remove_all(Folder(), error);
  fs::create_directories(Folder(), error);
  if (error) return 0;
  for (const std::string& name : lines) {
    if (!IsFileName(name)) continue;
    std::ofstream(Folder() / name, std::ios::binary | std::ios::trunc) << std::string(2 * 2352 + name.size(), 'x');
  }

  fs::path found;
  const CueFileLookup result = platform::emulated::FindCueSheetFile(Folder(), wanted, &found);
  const size_t slash = wanted.find_last_of("/\\");
  const std::string lastPart = slash == std::string::npos ? wanted : wanted.substr(slash + 1);
  switch (result) {
    case CueFileLookup::kFound:
      if (!fs::exists(found, error)) std::abort();
      break;
    case CueFileLookup::kAmbiguous:
      if (CaseMatches(lastPart) < 2) std::abort();
      break;
    case CueFileLookup::kMissing:
      if (!lastPart.empty() && CaseMatches(lastPart) != 0) std::abort();
      break;
  }
  if (result == CueFileLookup::kFound && fs::is_regular_file(found, error)) OpenAsDisc(found);
  return 0;
}
