/*
 * Tests the steps needed to load plug-ins: finding files by pattern in a folder, opening them as
 * libraries, and locating the running program and its folder. The refusal cases expect empty lists
 * or null pointers.
 */
#include "platform/PluginLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/ProgramPath.h"
#include "support/TestSupport.h"

namespace {

TEST(FindFiles, MatchesThePatternInAnyCaseAndSortsByName) {
  testsupport::ScratchDir dir;
  for (const char* name : {"b.api", "a.api", "Z.API", ".hidden.api", "c.api.txt", "capi", "d.apix", "10.api"}) {
    testsupport::WriteWholeFile(dir / name, std::string("x"));
  }
  // A matching folder is left out, while a link to a regular file is listed under the link's own
  // name.
  std::filesystem::create_directory(dir / "folder.api");
  std::filesystem::create_symlink(dir / "a.api", dir / "link.api");
  // The order is by byte value, not alphabetical: '.' comes before digits, digits before capitals,
  // capitals before small letters.
  const std::vector<std::string> expected = {".hidden.api", "10.api", "Z.API", "a.api", "b.api", "link.api"};
  EXPECT_EQ(platform::FindFiles(dir.path().string(), "*.api"), expected);
  EXPECT_EQ(platform::FindFiles(dir.path().string() + "/", "*.api"), expected);
  // The question mark stands for exactly one character, so "10.api" and ".hidden.api" drop out.
  EXPECT_EQ(platform::FindFiles(dir.path().string(), "?.api"), (std::vector<std::string>{"Z.API", "a.api", "b.api"}));
}

TEST(FindFiles, GivesNothingForAMissingOrEmptyFolder) {
  testsupport::ScratchDir dir;
  EXPECT_TRUE(platform::FindFiles((dir / "missing").string(), "*.api").empty());
  EXPECT_TRUE(platform::FindFiles("", "*.api").empty());
  EXPECT_TRUE(platform::FindFiles(dir.path().string(), nullptr).empty());
}

TEST(PluginLibrary, RefusesWhatIsNotALibrary) {
  testsupport::ScratchDir dir;
  testsupport::WriteWholeFile(dir / "text.api", std::string("not a library"));
  EXPECT_EQ(platform::LoadLibrary((dir / "text.api").string()), nullptr);
  EXPECT_EQ(platform::LoadLibrary((dir / "missing.api").string()), nullptr);
  EXPECT_EQ(platform::GetProcAddress(nullptr, "GetRawFileTypeFactory"), nullptr);
  platform::FreeLibrary(nullptr);
}

TEST(ProgramPath, NamesTheRunningProgramAndItsFolder) {
  const std::string path = platform::GetProgramPath();
  EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
  // The folder keeps its final slash so a file name can be appended directly; a bare name gives an
  // empty string.
  EXPECT_EQ(platform::FolderOfPath(path), std::filesystem::path(path).parent_path().string() + "/");
  EXPECT_EQ(platform::FolderOfPath("/a/b/c"), "/a/b/");
  EXPECT_EQ(platform::FolderOfPath("/c"), "/");
  EXPECT_EQ(platform::FolderOfPath("c"), "");
}

}  // namespace
