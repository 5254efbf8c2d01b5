// Files whose bytes open with their own name, for the tests that damage a folder:
// whatever a reader lists and writes out says by its bytes which file it is, whatever
// name it is shown under. And a disc image in an emulated drive with some sectors
// unreadable, opened as the engine's volume, so that a damaged sector is a real medium
// error of the drive.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/support/EmulatedDrive.h"
#include "support/TestSupport.h"

struct TreeNode;

namespace testsupport {

// Name -> bytes.
using NamedFiles = std::map<std::string, std::vector<u8>>;

// Writes count files into folder, named by format (one %03d for the number); each
// holds its name, a line feed, then 1000 + 37 x number pattern bytes.
NamedFiles WriteNamedFiles(const std::filesystem::path& folder, const char* format, int count);

// The name a written-out file opens with.
std::string NameInside(const std::vector<u8>& bytes);

// The folders named name among root's children and their children: a reader's tree
// holds its folders directly or below the roots of the hierarchies it rebuilt.
std::vector<const TreeNode*> FoldersNamed(const TreeNode* root, const std::string& name);

// The files directly below parent (folders passed over), each written out through
// its reader into out (made when missing) and checked byte for byte against files:
// name inside -> the name shown. A file met twice is a test failure, and so is one
// whose bytes match none, unless strangers is given to collect the names shown.
std::map<std::string, std::string> RecoverNamedFiles(const TreeNode* parent, const NamedFiles& files,
                                                     const std::filesystem::path& out,
                                                     std::vector<std::string>* strangers = nullptr);

// The files of the one folder named folderName among root's children and their
// children, as RecoverNamedFiles gives them; none when the tree holds no such folder
// (a folder left without files is pruned).
std::map<std::string, std::string> RecoverNamedFolder(const TreeNode* root, const std::string& folderName,
                                                      const NamedFiles& files, const std::filesystem::path& out);

// Empties the engine's reader registry when made and when gone, so that the readers a
// test makes with the factory go with the test. Declare it before anything that
// points into those readers, such as a tree.
class EmptiedRegistry {
 public:
  EmptiedRegistry();
  ~EmptiedRegistry();
  EmptiedRegistry(const EmptiedRegistry&) = delete;
  EmptiedRegistry& operator=(const EmptiedRegistry&) = delete;
};

// image in emulated drive 0, the given sectors unreadable by a ddrescue mapfile
// beside it, opened as the volume the device list would open.
class DiscInDrive {
  // Made before the volume and gone after it.
  std::optional<EmulatedDrive> m_Drive;

 public:
  DiscInDrive(const std::filesystem::path& image, std::vector<BadSectors> unreadable);
  bool IsOpen() const { return m_bOpen; }
  KCdVolume volume;

 private:
  bool m_bOpen = false;
};

}  // namespace testsupport
