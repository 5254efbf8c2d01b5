/*
 * Builds UDF test images from one fixed source tree and lets tests edit, inspect and list them.
 * Generated images are made once per set of options and kept in a shared scratch folder until the
 * program ends, so a test that changes sectors must take a copy first. The tree walkers turn a
 * listing into maps keyed by slash-separated path, like those in SampleTree, so recovered bytes
 * can be compared with the source directly.
 */
#include "Kernel/Udf/UdfTestSupport.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "Kernel/Base/ByteOrder.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/Udf/UdfTag.h"
#include "support/TestSupport.h"

namespace udftest {

// Sizes sit around the 2048-byte sector: 4096 fills two exactly, 2049 runs one byte into a second
// and 5000 ends inside a third. Tests rely on these paths and sizes, such as the 70000 bytes of
// big.dat.
SourceTree SampleTree() {
  SourceTree tree;
  tree.files["a.bin"] = testsupport::PatternBytes(5000, 1);
  tree.files["empty.txt"] = {};
  tree.files["one.txt"] = {'x'};
  tree.files["exact.dat"] = testsupport::PatternBytes(4096, 2);
  tree.files["sub/hello.txt"] = {'h', 'e', 'l', 'l', 'o', '\n'};
  tree.files["sub/deeper/big.dat"] = testsupport::PatternBytes(70000, 3);
  tree.files["sub/deeper/small.dat"] = testsupport::PatternBytes(300, 4);
  tree.files["other/notes.txt"] = testsupport::PatternBytes(2049, 5);
  tree.emptyFolders.push_back("nothing");
  return tree;
}

void WriteSourceTree(const fs::path& folder, const SourceTree& tree) {
  for (const auto& [path, bytes] : tree.files) {
    fs::create_directories((folder / path).parent_path());
    testsupport::WriteWholeFile(folder / path, bytes);
  }
  for (const std::string& path : tree.emptyFolders) fs::create_directories(folder / path);
}

bool MakeGenisoImage(const fs::path& folder, const fs::path& image) {
  const std::string command = "genisoimage -quiet -udf -input-charset utf-8 -o '" + image.string() +
                              "' '" + folder.string() + "' 2>/dev/null";
  return testsupport::RunCommand(command) == 0 && fs::exists(image);
}

namespace {

// The system's interpreter when there is one: a version manager's wrapper in front
// of "python3" can cost a second a call.
std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

}  // namespace

// The options go in without quotes, so the shell splits "--vat 150 --fragment" into three
// arguments.
bool MakeGeneratedImage(const fs::path& folder, const fs::path& image, const std::string& options) {
  const std::string command = Python() + " '" +
                              testsupport::FixturePath("make_udf_image.py").string() + "' '" +
                              folder.string() + "' '" + image.string() + "' " + options;
  return testsupport::RunCommand(command) == 0 && fs::exists(image);
}

namespace {

testsupport::ScratchDir& SharedFolder() {
  static testsupport::ScratchDir folder;
  return folder;
}

fs::path SharedSource() {
  const fs::path source = SharedFolder() / "source";
  if (!fs::exists(source)) WriteSourceTree(source, SampleTree());
  return source;
}

}  // namespace

// The options text is the key, so the same options in another order make another image. A failed
// build is not remembered: the caller gets an empty path and the next call tries again.
fs::path SharedGeneratedImage(const std::string& options) {
  static std::map<std::string, fs::path> images;
  const auto found = images.find(options);
  if (found != images.end()) return found->second;
  const fs::path image = SharedFolder() / ("generated-" + std::to_string(images.size()) + ".img");
  if (!MakeGeneratedImage(SharedSource(), image, options)) return {};
  images[options] = image;
  return image;
}

fs::path SharedGenisoImage() {
  static fs::path image;
  if (image.empty() && testsupport::HaveTools({"genisoimage"})) {
    const fs::path made = SharedFolder() / "bridge.iso";
    if (MakeGenisoImage(SharedSource(), made)) image = made;
  }
  return image;
}

fs::path CopyImage(const fs::path& image, const fs::path& path) {
  fs::copy_file(image, path, fs::copy_options::overwrite_existing);
  // The manifest is named after its image, so the copy needs one under its new name.
  if (fs::exists(image.string() + ".manifest")) {
    fs::copy_file(image.string() + ".manifest", path.string() + ".manifest",
                  fs::copy_options::overwrite_existing);
  }
  return path;
}

// The buffer starts as zeros, so a sector past the end of the image comes back as zeros.
std::vector<u8> ReadImageSector(const fs::path& image, u64 sector) {
  std::vector<u8> bytes(2048);
  std::ifstream in(image, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sector * 2048));
  in.read(reinterpret_cast<char*>(bytes.data()), 2048);
  return bytes;
}

void WriteImageSector(const fs::path& image, u64 sector, const std::vector<u8>& bytes) {
  // Opening for input as well keeps the existing contents; output alone would empty the image.
  std::fstream out(image, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(sector * 2048));
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Makes a descriptor valid again after an edit that kept its length. The CRC covers the bytes
// after the 16-byte tag; the checksum in byte 4 covers the tag including that CRC, so it has to
// come last.
void ResealDescriptor(u8* descriptor) {
  const u16 crcLength = static_cast<u16>(descriptor[10] | descriptor[11] << 8);
  const u16 crc = udf::Crc16(descriptor + 16, crcLength);
  descriptor[8] = static_cast<u8>(crc);
  descriptor[9] = static_cast<u8>(crc >> 8);
  descriptor[4] = udf::TagChecksum(descriptor);
}

std::vector<u64> FindDescriptors(const fs::path& image, u16 identifier) {
  std::vector<u64> sectors;
  const std::vector<u8> bytes = testsupport::ReadWholeFile(image);
  for (u64 s = 0; (s + 1) * 2048 <= bytes.size(); ++s) {
    if (udf::IsSoundDescriptor(std::span<const u8>(bytes.data() + s * 2048, 2048), identifier)) {
      sectors.push_back(s);
    }
  }
  return sectors;
}

// Walks descriptors laid end to end from the start of a sector, until a tag other than 257 or
// fewer than 38 remaining bytes. Directory data that continues elsewhere is not followed.
std::vector<RawFid> DescriptorsFrom(const std::vector<u8>& image, u64 sector) {
  std::vector<RawFid> fids;
  for (size_t at = sector * 2048; at + 38 <= image.size() && ReadLe16(image.data() + at) == 257;) {
    const u32 identifierLength = image[at + 19];
    const u32 implementationUse = ReadLe16(image.data() + at + 36);
    const size_t identifier = at + 38 + implementationUse;
    // The length is rounded up to a multiple of 4: "one.txt" with its compression id takes 8
    // bytes, so 38 + 0 + 8 = 46 becomes 48. It is at least 40, so the loop moves on each time.
    RawFid fid{at, (38 + implementationUse + identifierLength + 3) & ~size_t{3}, (image[at + 18] & 0x08) != 0, {}};
    if (identifierLength > 1 && identifier + identifierLength <= image.size() && image[identifier] == 8) {
      fid.name.assign(image.begin() + static_cast<std::ptrdiff_t>(identifier + 1),
                      image.begin() + static_cast<std::ptrdiff_t>(identifier + identifierLength));
    }
    fids.push_back(fid);
    at += fid.length;
  }
  return fids;
}

std::set<std::string> NamesOutside(const std::vector<RawFid>& fids, const std::set<u64>& lost) {
  std::set<std::string> names;
  for (const RawFid& fid : fids) {
    // A descriptor can cross a sector boundary, so both ends count: 48 bytes at offset 2040 end at
    // 2087, and the name is dropped if sector 0 or sector 1 is lost.
    if (fid.parent || lost.count(fid.offset / 2048) || lost.count((fid.offset + fid.length - 1) / 2048)) continue;
    names.insert(fid.name);
  }
  return names;
}

namespace {

// Visits each node below the root, parents before children. The stack yields later siblings first,
// so when two siblings share a name, a map filled by the visitor ends up with the first.
template <typename Visit>
void WalkTree(const KFileTree& tree, Visit visit) {
  struct Item {
    TreeNode* node;
    std::string path;
  };
  std::vector<Item> stack;
  for (TreeNode* child = KFileTree::FirstChild(tree.GetRoot()); child; child = child->nextSibling) {
    stack.push_back({child, child->node->name});
  }
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    visit(item.path, item.node);
    for (TreeNode* child = item.node->firstChild; child; child = child->nextSibling) {
      stack.push_back({child, item.path + "/" + child->node->name});
    }
  }
}

}  // namespace

std::map<std::string, TreeNode*> TreePaths(const KFileTree& tree) {
  std::map<std::string, TreeNode*> paths;
  WalkTree(tree, [&](const std::string& path, TreeNode* node) { paths[path] = node; });
  return paths;
}

std::map<std::string, FileNode*> TreeFiles(const KFileTree& tree) {
  std::map<std::string, FileNode*> files;
  WalkTree(tree, [&](const std::string& path, TreeNode* node) {
    if (!node->node->IsDirectory()) files[path] = node->node;
  });
  return files;
}

// Tracks two paths per node: raw names form the key in the result, while BuildDestinationPath
// forms the place on disk one name at a time. So "../x.tx" is the key of a file written as
// ".._x.tx". Files that fail are missing from the result, and their codes are kept only if results
// is given.
std::map<std::string, std::vector<u8>> RecoverTree(KUdfFileSystem* reader, const KFileTree& tree,
                                                   const fs::path& destination,
                                                   std::map<std::string, int>* results) {
  std::map<std::string, std::vector<u8>> written;
  struct Item {
    TreeNode* node;
    std::string path;
    std::string folder;
  };
  std::vector<Item> stack;
  for (TreeNode* child = KFileTree::FirstChild(tree.GetRoot()); child; child = child->nextSibling) {
    stack.push_back({child, child->node->name, destination.string()});
  }
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    const std::string target = BuildDestinationPath(item.folder, item.node->node->name);
    if (item.node->node->IsDirectory()) {
      fs::create_directories(target);
      for (TreeNode* child = item.node->firstChild; child; child = child->nextSibling) {
        stack.push_back({child, item.path + "/" + child->node->name, target});
      }
      continue;
    }
    std::string path = target;
    const int result = reader->RecoverFile(item.node->node, &path);
    if (result == 0) {
      written[item.path] = testsupport::ReadWholeFile(path);
    } else if (results) {
      (*results)[item.path] = result;
    }
  }
  return written;
}

// The quick listing passes on the result of BuildFileList; the full scan returns 0 whatever it
// finds.
int ListImage(KUdfFileSystem* reader, IVolumeIO* volume, bool fullScan) {
  reader->SetVolume(volume);
  if (!fullScan) return reader->BuildFileList(1);
  kernel::ScanWholeMedium(volume, {reader}, nullptr, 16);
  return 0;
}

// Gives no bytes if the node cannot be opened. The loop ends on a short read, so piece must be
// above 0: 5000 bytes in pieces of 2048 come as 2048, 2048 and 904.
std::vector<u8> ReadThroughStream(KUdfFileSystem* reader, FileNode* node, u64 piece) {
  std::unique_ptr<IFileStream> stream(reader->OpenFile(node));
  std::vector<u8> bytes;
  if (!stream) return bytes;
  std::vector<u8> buffer(piece);
  for (;;) {
    u64 done = 0;
    const int result = stream->Read(buffer.data(), piece, &done);
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(done));
    if (result != kStreamSuccess || done < piece) break;
  }
  return bytes;
}

}  // namespace udftest
