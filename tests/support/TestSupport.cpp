/*
 * Implements the helpers the tests share: scratch folders, shell commands, whole-file reading and
 * writing, generated bytes, and the text files that describe disc images. Environment variables
 * choose the scratch root and say whether tools are mandatory; the fixture and program folders are
 * fixed at build time.
 */
#include "support/TestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset. The folder is created on demand, and one that already exists
// is no error.
fs::path ScratchRoot() {
  const char* root = std::getenv("ORVANE_TEST_TMP");
  fs::path base = root && *root ? fs::path(root) : fs::temp_directory_path() / "orvane-tests";
  fs::create_directories(base);
  return base;
}

}  // namespace

ScratchDir::ScratchDir() {
  // mkdtemp replaces the six X's in place, so it needs a writable string, and that string then
  // holds the real path.
  std::string pattern = (ScratchRoot() / "t-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The overload with an error code keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path FixturePath(const std::string& name) { return fs::path(ORVANE_FIXTURES_DIR) / name; }

fs::path BinDir() { return fs::path(ORVANE_BIN_DIR); }

int RunCommand(const std::string& command) {
  int status = std::system(command.c_str());
  if (status == -1) return -1;
  // A command ended by a signal has no exit status, so it gives -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveTools(const std::vector<std::string>& programs) {
  for (const auto& program : programs) {
    if (RunCommand("command -v " + program + " >/dev/null 2>&1") != 0) return false;
  }
  return true;
}

DebugOutputOn::DebugOutputOn() { ::setenv("ORVANE_DEBUG_OUTPUT", "1", 1); }

DebugOutputOn::~DebugOutputOn() { ::unsetenv("ORVANE_DEBUG_OUTPUT"); }

bool ToolsRequired() {
  const char* value = std::getenv("ORVANE_REQUIRE_TOOLS");
  // Any value but an empty one or "0" turns this on, even "false".
  return value && *value && std::string(value) != "0";
}

std::vector<uint8_t> ReadWholeFile(const fs::path& path) {
  // A file that can't be opened gives an empty vector, just as an empty file does.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteWholeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<uint8_t> PatternBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes(size);
  // Seed 0 gives state 1, not 0; a zero state would make the shifts below yield zeros for ever.
  uint32_t state = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// Walks the bad runs in order and fills the gaps between them with '+' blocks, so the blocks cover
// the image without holes. With 20480 bytes and a run of 3 sectors from sector 2, it writes '+' at
// 0 for 4096, '-' at 4096 for 6144 and '+' at 10240 for 10240. An unsorted list would make begin -
// position wrap.
std::string DdrescueMapText(uint64_t imageBytes, const std::vector<BadSectors>& bad, uint32_t sectorSize) {
  std::string text =
      "# Mapfile. Created by GNU ddrescue version 1.27\n"
      "# current_pos  current_status  current_pass\n"
      "0x00000000     +               1\n"
      "#      pos        size  status\n";
  auto block = [&](uint64_t position, uint64_t size, char status) {
    // Drops the empty blocks that arise when runs touch or one starts at sector 0.
    if (size == 0) return;
    char line[96];
    std::snprintf(line, sizeof(line), "0x%08llX  0x%08llX  %c\n", static_cast<unsigned long long>(position),
                  static_cast<unsigned long long>(size), status);
    text += line;
  };
  uint64_t position = 0;
  for (const BadSectors& run : bad) {
    // Both ends are cut to the image size, so a run past the end shrinks or vanishes.
    const uint64_t begin = std::min(run.first * sectorSize, imageBytes);
    const uint64_t end = std::min((run.first + run.count) * sectorSize, imageBytes);
    block(position, begin - position, '+');
    block(begin, end - begin, '-');
    position = end;
  }
  block(position, imageBytes - position, '+');
  return text;
}

std::vector<ManifestLine> ReadManifest(const std::filesystem::path& image) {
  std::vector<ManifestLine> lines;
  std::ifstream in(image.string() + ".manifest");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    ManifestLine entry;
    fields >> entry.kind >> entry.sector;
    // Takes the rest of the line after the separating blanks, so a path may contain spaces.
    std::getline(fields >> std::ws, entry.path);
    lines.push_back(entry);
  }
  return lines;
}

std::vector<uint64_t> ManifestSectors(const std::vector<ManifestLine>& manifest, const std::string& kind,
                                 const std::string& path) {
  std::vector<uint64_t> sectors;
  for (const ManifestLine& line : manifest) {
    if (line.kind == kind && line.path == path) sectors.push_back(line.sector);
  }
  return sectors;
}

}  // namespace testsupport
