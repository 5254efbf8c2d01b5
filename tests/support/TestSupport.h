// Helpers shared by every test program: scratch folders, running fixture scripts,
// reading whole files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A fresh, empty folder under the build's scratch area, removed when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Path of a file or script in tests/fixtures.
std::filesystem::path FixturePath(const std::string& name);

// Folder holding the program and its plug-ins.
std::filesystem::path BinDir();

// Runs a shell command; returns its exit status (or -1 when it could not run).
int RunCommand(const std::string& command);

// True when every named program is on PATH; used to skip a test with a clear reason.
bool HaveTools(const std::vector<std::string>& programs);

// True when ORVANE_REQUIRE_TOOLS is set (scripts/test sets it after installing every
// tool): a test that needs a missing tool then fails instead of skipping.
bool ToolsRequired();

// Sets ORVANE_DEBUG_OUTPUT for its lifetime, so that trace lines are written.
class DebugOutputOn {
 public:
  DebugOutputOn();
  ~DebugOutputOn();
  DebugOutputOn(const DebugOutputOn&) = delete;
  DebugOutputOn& operator=(const DebugOutputOn&) = delete;
};

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteWholeFile(const std::filesystem::path& path, const std::string& text);

// Deterministic pseudo-random bytes, so fixtures need no stored data.
std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed);

// A run of unreadable sectors: first and count.
struct BadSectors {
  uint64_t first;
  uint64_t count;
};

// The text of a GNU ddrescue mapfile for an image of imageBytes in which the given
// sectors (sorted, not overlapping) failed and everything else was read.
std::string DdrescueMapText(uint64_t imageBytes, const std::vector<BadSectors>& bad, uint32_t sectorSize = 2048);

// A line of the manifest the fixture generators write beside an image (IMAGE.manifest):
// "kind sector path", where they put each structure.
struct ManifestLine {
  std::string kind;
  uint64_t sector;
  std::string path;
};
std::vector<ManifestLine> ReadManifest(const std::filesystem::path& image);
// The sectors of kind for path, in manifest order.
std::vector<uint64_t> ManifestSectors(const std::vector<ManifestLine>& manifest, const std::string& kind,
                                      const std::string& path);

}  // namespace testsupport

// Ends a test that cannot run for want of a tool: a skip on a developer's partial
// machine, a failure where every tool is required. Use it in a test body or SetUp.
#define ORVANE_SKIP_WITHOUT_TOOLS(reason)                                  \
  do {                                                                     \
    if (::testsupport::ToolsRequired()) {                                  \
      GTEST_FAIL() << "a required tool is missing: " << (reason);          \
    } else {                                                               \
      GTEST_SKIP() << (reason);                                            \
    }                                                                      \
  } while (0)
