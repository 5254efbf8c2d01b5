/*
 * Layers settings files over each other: a list of paths is built, then each file that opens is
 * parsed into one shared CrashSettings, so a later file replaces just the keys it names. Files
 * that do not open are passed over, and with none the fields stay empty.
 */
#include "crashreport/CrashSettings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/ProgramPath.h"

namespace crashreport {

namespace {

std::string_view Trimmed(std::string_view text) {
  const char* spaces = " \t\r";
  const size_t first = text.find_first_not_of(spaces);
  // Blank text ends here, as the length below cannot be worked out from npos.
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(spaces);
  return text.substr(first, last - first + 1);
}

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative path is ignored and HOME decides instead.
  if (config && config[0] == '/') return std::string(config);
  const char* home = std::getenv("HOME");
  if (!home || !*home) return {};
  return std::string(home) + "/.config";
}

}  // namespace

void ApplyCrashSettingsText(CrashSettings& settings, std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trimmed(text.substr(0, end));
    // Advance before the checks below, since their continue would otherwise see the same line
    // forever.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    // The first '=' splits the line, so "ReportUrl=a?b=c" gives the value "a?b=c". An empty value
    // still replaces an earlier one.
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = Trimmed(line.substr(0, equals));
    const std::string value(Trimmed(line.substr(equals + 1)));
    if (key == "ReportUrl") {
      settings.reportUrl = value;
    } else if (key == "SupportAddress") {
      settings.supportAddress = value;
    }
  }
}

std::vector<std::string> CrashSettingsFiles() {
  std::vector<std::string> files;
  const std::string programFolder = platform::FolderOfPath(platform::GetProgramPath());
  if (!programFolder.empty()) files.push_back(programFolder + kCrashSettingsFileName);
  const std::string userFolder = UserConfigFolder();
  if (!userFolder.empty()) files.push_back(userFolder + "/Orvane/" + kCrashSettingsFileName);
  return files;
}

CrashSettings LoadCrashSettings(const std::vector<std::string>& files) {
  CrashSettings settings;
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) continue;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ApplyCrashSettingsText(settings, text);
  }
  return settings;
}

}  // namespace crashreport
