/*
 * Words two complaints about a disc image and sends both through SayOnce, which writes to standard
 * error. They share one set of drive and image pairs, so whichever complaint comes first silences
 * the other for that pair.
 */
#include "platform/Device/Emulated/UnusableImageReport.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

#include "platform/Device/Emulated/DdrescueMap.h"

namespace platform::emulated {

namespace {

// "emulated drive N: TEXT", the first time for this drive number and image.
bool SayOnce(int number, const std::string& image, const std::string& text) {
  static std::mutex mutex;
  static std::set<std::pair<int, std::string>> reported;
  const std::lock_guard<std::mutex> lock(mutex);
  // emplace gives false in second when the pair is already there, so the check and the record are
  // one step under the lock, and two threads cannot both write the line.
  if (!reported.emplace(number, image).second) return false;
  const std::string line = "emulated drive " + std::to_string(number) + ": " + text + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return true;
}

}  // namespace

bool ReportUnusableImageOnce(int number, const std::string& image, const std::string& detail) {
  return SayOnce(number, image, "cannot use the image " + image + ": " + detail);
}

bool ReportNothingReadableOnce(int number, const std::string& image, const std::vector<std::string>& files) {
  std::string text = "every read of the image " + image + " fails: ";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) text += "; ";
    text += "the mapfile " + MapfilePathFor(files[i]) + " marks no sector of " + files[i] + " readable";
  }
  return SayOnce(number, image, text);
}

}  // namespace platform::emulated
