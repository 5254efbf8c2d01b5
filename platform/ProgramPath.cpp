#include "platform/ProgramPath.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string GetProgramPath() {
  std::vector<char> buffer(4096);
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(length));
    // The link may have been cut to fit: try again with more room.
    buffer.resize(buffer.size() * 2);
  }
}

std::string FolderOfPath(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
