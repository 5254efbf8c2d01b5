/*
 * Makes test files that carry their own name as their first line, and checks recovered files
 * against them. That line identifies a file even when the reader lists it under another name, so
 * RecoverNamedFiles goes by content and reports which name was shown. The registry and drive
 * helpers at the end set up the state a scan starts from.
 */
#include "Kernel/support/NamedFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileTree/TreeNode.h"

namespace testsupport {

namespace fs = std::filesystem;

// The format must take a single int and give a different name for each number, or files overwrite
// one another. Sizes and seeds differ too: number 2 gets 1074 pattern bytes from seed 3 after its
// name line.
NamedFiles WriteNamedFiles(const fs::path& folder, const char* format, int count) {
  NamedFiles files;
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), format, i);
    std::vector<u8> bytes(name, name + std::strlen(name));
    bytes.push_back('\n');
    const std::vector<u8> body = PatternBytes(1000 + 37 * static_cast<size_t>(i), static_cast<u32>(i + 1));
    bytes.insert(bytes.end(), body.begin(), body.end());
    WriteWholeFile(folder / name, bytes);
    files[name] = bytes;
  }
  return files;
}

// Without a newline the whole content is returned, which then matches no source name.
std::string NameInside(const std::vector<u8>& bytes) {
  return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), u8{'\n'}));
}

// Looks at the root's children and their children, no deeper. A null root gives an empty list.
std::vector<const TreeNode*> FoldersNamed(const TreeNode* root, const std::string& name) {
  std::vector<const TreeNode*> folders;
  for (const TreeNode* c = root ? root->firstChild : nullptr; c; c = c->nextSibling) {
    if (!c->node->IsDirectory()) continue;
    if (name == c->node->name) folders.push_back(c);
    for (const TreeNode* g = c->firstChild; g; g = g->nextSibling) {
      if (g->node->IsDirectory() && name == g->node->name) folders.push_back(g);
    }
  }
  return folders;
}

std::map<std::string, std::string> RecoverNamedFiles(const TreeNode* parent, const NamedFiles& files,
                                                     const fs::path& out, std::vector<std::string>* strangers) {
  std::map<std::string, std::string> found;
  fs::create_directories(out);
  for (const TreeNode* c = parent ? parent->firstChild : nullptr; c; c = c->nextSibling) {
    FileNode* node = c->node;
    if (node->IsDirectory()) continue;
    std::string path = (out / std::to_string(node->id)).string();
    // An id may already be taken in the output folder, so 7 is followed by 7-0, then 7-1.
    for (int n = 0; fs::exists(path); ++n) path = (out / (std::to_string(node->id) + "-" + std::to_string(n))).string();
    EXPECT_EQ(node->owner->RecoverFile(node, &path), 0) << node->name;
    const std::vector<u8> bytes = ReadWholeFile(path);
    const std::string name = NameInside(bytes);
    const auto source = files.find(name);
    if (strangers && source == files.end()) {
      strangers->push_back(node->name);
      continue;
    }
    // With no strangers list, unknown content fails here; the end check comes first so that source
    // is not dereferenced.
    EXPECT_TRUE(source != files.end() && source->second == bytes) << node->name << " holds wrong bytes";
    EXPECT_TRUE(found.emplace(name, node->name).second) << name << " listed twice";
  }
  return found;
}

std::map<std::string, std::string> RecoverNamedFolder(const TreeNode* root, const std::string& folderName,
                                                      const NamedFiles& files, const fs::path& out) {
  const std::vector<const TreeNode*> folders = FoldersNamed(root, folderName);
  EXPECT_LE(folders.size(), 1u) << folderName;
  // A missing folder is no failure here: the caller sees an empty map.
  if (folders.empty()) return {};
  return RecoverNamedFiles(folders[0], files, out);
}

EmptiedRegistry::EmptiedRegistry() { EngineObjects::FileSystemRegistry().DestroyAll(); }
EmptiedRegistry::~EmptiedRegistry() { EngineObjects::FileSystemRegistry().DestroyAll(); }

DiscInDrive::DiscInDrive(const fs::path& image, std::vector<BadSectors> unreadable) {
  const u64 bytes = fs::file_size(image);
  std::sort(unreadable.begin(), unreadable.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The map is written beside the image before the drive is set up and the volume opened, with its
  // sectors in ascending order.
  if (!unreadable.empty()) WriteWholeFile(image.string() + ".map", DdrescueMapText(bytes, unreadable));
  m_Drive.emplace(0, image.string());
  DeviceRecord record = OpticalDriveRecord(bytes / 2048);
  m_bOpen = volume.Open(&record, 0) == 1;
}

}  // namespace testsupport
