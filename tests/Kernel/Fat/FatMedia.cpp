/*
 * Builds the FAT test images and serves them, with the table of their files, to the tests of a
 * process. The first Get() runs the constructor, which copies the staged-file table, checks the
 * tools and calls Make(). Make() works under a file lock shared between processes: it writes
 * generated content to stage folders, runs the script on them and leaves a marker that lets later
 * runs skip the work. File content depends on path and size alone, so SourceBytes() computes the
 * expected bytes again instead of reading them back.
 */
#include "Kernel/Fat/FatMedia.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "support/TestSupport.h"

namespace fattest {

namespace fs = std::filesystem;
using testsupport::PatternBytes;

namespace {

struct StagedFile {
  const char* stage;  // folder under stage/
  std::string name;   // path under that folder
  std::string path;   // path in the image
  u32 size;
  FatMediaFile::State state;
};

std::vector<StagedFile> StagedFiles() {
  using S = FatMediaFile;
  std::vector<StagedFile> files = {
      {"main", "Readme First.txt", "/Readme First.txt", 1000, S::kExisting},
      {"main", "A Long File Name With Spaces And More Words.bin",
       "/A Long File Name With Spaces And More Words.bin", 5000, S::kExisting},
      {"main", "Documents/Quarterly Report Final.doc", "/Documents/Quarterly Report Final.doc", 20000,
       S::kExisting},
      {"main", "Documents/Level One/Level Two/Level Three/Level Four/Deep File.dat",
       "/Documents/Level One/Level Two/Level Three/Level Four/Deep File.dat", 3000, S::kExisting},
      {"main", "Documents/Ünïcödé Nämé.txt", "/Documents/Ünïcödé Nämé.txt", 777, S::kExisting},
      {"main", "Documents/Empty File.txt", "/Documents/Empty File.txt", 0, S::kExisting},
      {"fragmented", "Fragmented Picture.jpg", "/Fragments/Fragmented Picture.jpg", 15000,
       S::kFragmented},
      {"removed", "Removed Folder/Gone One.txt", "/Removed Folder/Gone One.txt", 2500, S::kDeleted},
      {"removed", "Removed Folder/Gone Two.txt", "/Removed Folder/Gone Two.txt", 6000, S::kDeleted},
      {"deleted", "Deleted Document.txt", "/Deleted Document.txt", 9000, S::kDeleted},
  };
  // More entries than one 2048-byte directory cluster holds.
  for (int i = 1; i <= 40; ++i) {
    // Such a name has 36 characters and takes three long-name parts of 13, so with its short entry
    // it fills four 32-byte entries: 40 files need 5120 bytes of directory.
    char name[64];
    std::snprintf(name, sizeof(name), "Entry number %02d with a long name.txt", i);
    files.push_back({"main", std::string("Many Entries/") + name, std::string("/Many Entries/") + name,
                     static_cast<u32>(100 * i), S::kExisting});
  }
  // Fillers 2 and 4 are taken out to open gaps. A 4000-byte filler covers two 2048-byte clusters,
  // so both gaps hold 8192 bytes and the 15000-byte picture has to go on elsewhere, in several
  // runs.
  for (int i = 1; i <= 6; ++i) {
    const std::string name = "Filler " + std::to_string(i) + ".bin";
    const bool removed = i == 2 || i == 4;
    files.push_back({"fillers", name, "/Fragments/" + name, 4000, removed ? S::kDeleted : S::kExisting});
  }
  return files;
}

u32 SeedOf(const std::string& path) { return static_cast<u32>(std::hash<std::string>{}(path)); }

fs::path ScratchRoot() {
  const char* root = std::getenv("ORVANE_TEST_TMP");
  return root && *root ? fs::path(root) : fs::temp_directory_path() / "orvane-tests";
}

// Changes whenever the script or the staged files change.
std::string MediaKey(const std::vector<StagedFile>& files) {
  const std::vector<u8> script = testsupport::ReadWholeFile(testsupport::FixturePath("make_fat_images.sh"));
  std::string text(script.begin(), script.end());
  for (const StagedFile& f : files) text += f.path + std::to_string(f.size) + f.stage;
  char key[32];
  std::snprintf(key, sizeof(key), "%016zx", std::hash<std::string>{}(text));
  return key;
}

}  // namespace

const FatMedia& FatMedia::Get() {
  static const FatMedia media;
  return media;
}

FatMedia::FatMedia() {
  // The table is filled before the tools are checked, so Files() and Find() work even when no
  // image could be made.
  for (const StagedFile& f : StagedFiles()) {
    m_Files.push_back({f.path, f.size, f.state});
  }
  if (!testsupport::HaveTools({"mkfs.fat", "mcopy", "mmd", "mdel", "mdeltree", "dd", "truncate"})) {
    m_Problem = "mkfs.fat or mtools missing";
    return;
  }
  m_bReady = Make();
}

bool FatMedia::Make() {
  const std::vector<StagedFile> staged = StagedFiles();
  fs::create_directories(ScratchRoot());
  m_Dir = ScratchRoot() / ("fat-media-" + MediaKey(staged));
  // The lock file lies beside the folder, not in it, because remove_all below would delete it
  // while it is held.
  const fs::path lockPath = m_Dir.string() + ".lock";
  // O_CLOEXEC keeps the script from inheriting the descriptor; an flock lasts as long as a copy of
  // it is open.
  const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
    m_Problem = "cannot lock " + lockPath.string();
    if (lock >= 0) ::close(lock);
    return false;
  }
  // The marker is written last, so a folder without it is missing or half made and is built from
  // scratch.
  bool ok = fs::exists(m_Dir / "done");
  if (!ok) {
    std::error_code ignored;
    fs::remove_all(m_Dir, ignored);
    for (const char* folder : {"main", "fillers", "fragmented", "removed", "deleted", "small"}) {
      fs::create_directories(m_Dir / "stage" / folder);
    }
    for (const StagedFile& f : staged) {
      const fs::path target = m_Dir / "stage" / f.stage / f.name;
      fs::create_directories(target.parent_path());
      testsupport::WriteWholeFile(target, PatternBytes(f.size, SeedOf(f.path)));
    }
    testsupport::WriteWholeFile(m_Dir / "stage/small/Readme First.txt",
                                PatternBytes(1000, SeedOf("/Readme First.txt")));
    const std::string command = "bash '" + testsupport::FixturePath("make_fat_images.sh").string() +
                                "' '" + m_Dir.string() + "' >/dev/null";
    ok = testsupport::RunCommand(command) == 0;
    if (ok) {
      testsupport::WriteWholeFile(m_Dir / "done", std::string("ok\n"));
    } else {
      m_Problem = "make_fat_images.sh failed";
    }
  }
  ::flock(lock, LOCK_UN);
  ::close(lock);
  return ok;
}

const FatMediaFile* FatMedia::Find(const std::string& path) const {
  // The pointer stays good for later calls, since m_Files does not change after construction.
  for (const FatMediaFile& f : m_Files) {
    if (f.path == path) return &f;
  }
  return nullptr;
}

std::vector<u8> FatMedia::SourceBytes(const FatMediaFile& file) const {
  return PatternBytes(file.size, SeedOf(file.path));
}

}  // namespace fattest
