/*
 * Checks how the crash settings are read from key=value text, merged from several files and
 * located on disk. ApplyCrashSettingsText changes the object it is given, LoadCrashSettings merges
 * files in list order, and CrashSettingsFiles names the program's file before the user's, so the
 * user's value wins for a key that both set.
 */
#include "crashreport/CrashSettings.h"

#include <gtest/gtest.h>

#include "support/TestSupport.h"

namespace {

using crashreport::CrashSettings;

TEST(CrashSettingsTest, ReadsKeysTrimsAndSkipsCommentsAndNoise) {
  CrashSettings settings;
  // The last line has no line break and must still be read; the blanks around the first key and
  // value must go.
  crashreport::ApplyCrashSettingsText(settings,
                                      "# comment\r\n"
                                      "\n"
                                      "  ReportUrl =  https://a.example/post?x=1&y=2  \r\n"
                                      "not a setting\n"
                                      "Unknown=ignored\n"
                                      "SupportAddress=help@a.example");
  EXPECT_EQ(settings.reportUrl, "https://a.example/post?x=1&y=2");
  EXPECT_EQ(settings.supportAddress, "help@a.example");
}

TEST(CrashSettingsTest, ValueMayHoldEqualsSignsAndBeEmpty) {
  // Starting from "old" shows that an empty value overwrites the earlier one instead of counting
  // as absent.
  CrashSettings settings{"old", "old"};
  crashreport::ApplyCrashSettingsText(settings, "ReportUrl=https://a.example/?k=v=w\nSupportAddress=\n");
  // The key ends at the first '=', so the later ones stay in the value.
  EXPECT_EQ(settings.reportUrl, "https://a.example/?k=v=w");
  EXPECT_EQ(settings.supportAddress, "");
}

TEST(CrashSettingsTest, LaterFilesOverrideKeyByKeyAndMissingFilesAreSkipped) {
  testsupport::ScratchDir scratch;
  testsupport::WriteWholeFile(scratch / "shipped.conf",
                              std::string("ReportUrl=https://shipped.example/\nSupportAddress=shipped@example.org\n"));
  testsupport::WriteWholeFile(scratch / "user.conf", std::string("SupportAddress=user@example.org\n"));
  const CrashSettings settings = crashreport::LoadCrashSettings(
      {(scratch / "shipped.conf").string(), (scratch / "missing.conf").string(), (scratch / "user.conf").string()});
  EXPECT_EQ(settings.reportUrl, "https://shipped.example/");
  EXPECT_EQ(settings.supportAddress, "user@example.org");
}

TEST(CrashSettingsTest, ShippedFileBesideTheProgramHoldsBothSettings) {
  const CrashSettings settings =
      crashreport::LoadCrashSettings({(testsupport::BinDir() / crashreport::kCrashSettingsFileName).string()});
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(settings.reportUrl.rfind("https://", 0), 0u) << settings.reportUrl;
  EXPECT_NE(settings.supportAddress.find('@'), std::string::npos) << settings.supportAddress;
}

TEST(CrashSettingsTest, FilesAreBesideTheProgramThenInTheUserConfigFolder) {
  ::setenv("XDG_CONFIG_HOME", "/config/home", 1);
  // Called while the variable is set. It is removed before the first ASSERT, which would otherwise
  // leave the test early and keep it set for later tests.
  const std::vector<std::string> files = crashreport::CrashSettingsFiles();
  ::unsetenv("XDG_CONFIG_HOME");
  ASSERT_EQ(files.size(), 2u);
  EXPECT_TRUE(files[0].ends_with("/CrashReport.conf"));
  EXPECT_EQ(files[0].find("/config/home"), std::string::npos);
  EXPECT_EQ(files[1], "/config/home/Orvane/CrashReport.conf");
}

}  // namespace
