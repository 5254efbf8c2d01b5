// The crash report's settings: where the page's form posts the report and the address
// the report is mailed to. The program ships them in "CrashReport.conf" beside itself;
// the same file in the user's config folder overrides them key by key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace crashreport {

inline constexpr const char* kCrashSettingsFileName = "CrashReport.conf";

struct CrashSettings {
  std::string reportUrl;       // key "ReportUrl"
  std::string supportAddress;  // key "SupportAddress"
};

// Reads "Key=Value" lines; blank lines and lines starting with '#' are skipped, spaces
// around keys and values are trimmed, unknown keys are ignored.
void ApplyCrashSettingsText(CrashSettings& settings, std::string_view text);

// The files read, in order: beside the program, then
// $XDG_CONFIG_HOME/Orvane (default ~/.config/Orvane).
std::vector<std::string> CrashSettingsFiles();

// Every file of the list that exists, applied in order.
CrashSettings LoadCrashSettings(const std::vector<std::string>& files);

}  // namespace crashreport
