/*
 * Makes one folder per process and returns the same path on every call.
 */
#include "support/ScratchFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

namespace fuzzing {

namespace fs = std::filesystem;

const fs::path& ScratchFolder() {
  static const fs::path folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; the process id keeps targets running side by side apart.
    fs::path path = fs::path(tmp && *tmp ? tmp : "/tmp") / ("orvane-fuzz-" + std::to_string(::getpid()));
    std::error_code ignored;
    fs::create_directories(path, ignored);
    std::atexit([] {
      std::error_code error;
      fs::remove_all(ScratchFolder(), error);
    });
    return path;
  }();
  return folder;
}

void ClearScratchFolder() {
  std::error_code ignored;
  // Only the entries go, so the path stays usable for the next input.
  for (const fs::directory_entry& entry : fs::directory_iterator(ScratchFolder(), ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
}

}  // namespace fuzzing
