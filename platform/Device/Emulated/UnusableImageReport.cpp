#include "platform/Device/Emulated/UnusableImageReport.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace platform::emulated {

bool ReportUnusableImageOnce(int number, const std::string& image, const std::string& detail) {
  static std::mutex mutex;
  static std::set<std::pair<int, std::string>> reported;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!reported.emplace(number, image).second) return false;
  const std::string line =
      "emulated drive " + std::to_string(number) + ": cannot use the image " + image + ": " + detail + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return true;
}

}  // namespace platform::emulated
