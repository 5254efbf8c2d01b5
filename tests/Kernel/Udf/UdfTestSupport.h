// Helpers of the UDF tests: source trees written to disk, images made from them by
// genisoimage or by the fixture generator, the generator's manifest, a full pass
// of a reader over an image, the tree a reader built, and files written out.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/support/TestImageVolume.h"
#include "support/TestSupport.h"

namespace udftest {

namespace fs = std::filesystem;

// Relative path -> bytes; folders are made as the paths need them, and empty
// folders are listed in emptyFolders.
struct SourceTree {
  std::map<std::string, std::vector<u8>> files;
  std::vector<std::string> emptyFolders;
};

// A tree of files of many sizes in nested folders.
SourceTree SampleTree();
void WriteSourceTree(const fs::path& folder, const SourceTree& tree);

// genisoimage -udf over folder. true when the image was made.
bool MakeGenisoImage(const fs::path& folder, const fs::path& image);
// The fixture generator over folder with the given options. true when made.
bool MakeGeneratedImage(const fs::path& folder, const fs::path& image, const std::string& options);

// Images of SampleTree made once per test program and shared between tests (a test
// that damages one copies it first): by the generator with options, or by
// genisoimage (empty path when the tool is missing).
fs::path SharedGeneratedImage(const std::string& options);
fs::path SharedGenisoImage();
// A copy of image at path, for a test to damage.
fs::path CopyImage(const fs::path& image, const fs::path& path);

// The generator's manifest (see testsupport::ReadManifest).
using testsupport::ManifestLine;
using testsupport::ManifestSectors;
using testsupport::ReadManifest;

// Sector contents of an image file.
std::vector<u8> ReadImageSector(const fs::path& image, u64 sector);
void WriteImageSector(const fs::path& image, u64 sector, const std::vector<u8>& bytes);
// The CRC and the tag checksum of the descriptor at the start of bytes, made right
// again after a change.
void ResealDescriptor(u8* descriptor);
// Sectors of the image whose bytes start with a sound descriptor of identifier.
std::vector<u64> FindDescriptors(const fs::path& image, u16 identifier);

// An identifier descriptor as ECMA-167 lays it out, read from an image's bytes.
struct RawFid {
  size_t offset;  // in the image
  size_t length;
  bool parent;
  std::string name;  // 8-bit compressed identifiers only, as the tools write ASCII
};
// The descriptors of the directory whose data starts at sector, in order, up to the
// first that is not one (tag identifier 257).
std::vector<RawFid> DescriptorsFrom(const std::vector<u8>& image, u64 sector);
// The names of fids, the parent entry left out, whose bytes lie wholly outside the
// lost sectors.
std::set<std::string> NamesOutside(const std::vector<RawFid>& fids, const std::set<u64>& lost);


// The reader, given volume, lists the image: a Quick Scan of track 1, or a Full Scan's
// pass in chunks of 16 sectors. The Quick Scan's result, 0 for a pass.
int ListImage(KUdfFileSystem* reader, IVolumeIO* volume, bool fullScan);

// Every node of a built tree below its root, by path ("a/b/c").
std::map<std::string, TreeNode*> TreePaths(const KFileTree& tree);
// The files below the root (not folders), by path.
std::map<std::string, FileNode*> TreeFiles(const KFileTree& tree);

// Writes out every file below the tree's root into destination, folders made with
// BuildDestinationPath as a saving caller does; path -> the bytes written, and
// path -> the reader's result for files it did not write (results).
std::map<std::string, std::vector<u8>> RecoverTree(KUdfFileSystem* reader, const KFileTree& tree,
                                                   const fs::path& destination,
                                                   std::map<std::string, int>* results = nullptr);

// The bytes a stream over node gives, read in pieces of piece bytes.
std::vector<u8> ReadThroughStream(KUdfFileSystem* reader, FileNode* node, u64 piece = 3000);

}  // namespace udftest
