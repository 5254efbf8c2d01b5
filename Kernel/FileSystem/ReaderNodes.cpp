/*
 * Builds the nodes a reader's table begins with, a root and a lost-files folder under it, and the
 * title of a drive. SetRootNodeName takes the node at index 0 for the root, so the root must be
 * the table's first node.
 */
#include "Kernel/FileSystem/ReaderNodes.h"

#include <algorithm>
#include <cstring>

#include "platform/Win32Error.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/Volume/VolumeIO.h"

std::string MakeDriveTitle(const std::string& name, const std::string& description) {
  // Name "A" and description "Disk" give "(A) Disk"; without a name the description stands alone.
  std::string title = name.empty() ? description : "(" + name + ") " + description;
  if (title.empty()) title = "My Drive";
  return title;
}

std::string DriveTitleOf(IVolumeIO* volume) {
  std::string name;
  std::string description;
  if (volume) {
    // A failed query counts as an empty string, whatever it left behind.
    if (volume->GetName(&name) != platform::kErrorSuccess) name.clear();
    if (volume->GetDescription(&description) != platform::kErrorSuccess) description.clear();
  }
  return MakeDriveTitle(name, description);
}

FileNode* AllocReaderNode(KFileNodeTable* table, std::string_view name, u32 id, u32 parentId, u16 flags,
                          u16 status, u16 attributes) {
  FileNode* node = table->AllocNamedNode(name);
  if (!node) return nullptr;
  node->id = id;
  node->parentId = parentId;
  node->flags = flags;
  node->status = status;
  node->attributes = attributes;
  return node;
}

bool CreateRootAndLostFiles(KFileNodeTable* table, const RootNodeShape& shape) {
  FileNode* root = table->AllocNamedNode(shape.rootName, shape.rootRoom);
  if (!root) return false;
  root->flags = kNodeFlagsSpecialFolder;
  root->attributes = kNodeAttrDirectory;
  root->status = shape.rootStatus;
  root->id = kRootNodeId;
  // The root is its own parent, so a walk up the parents must stop there.
  root->parentId = kRootNodeId;

  return AllocReaderNode(table, LoadEngineString(kStrLostFiles), kLostFilesNodeId, kRootNodeId,
                         kNodeFlagsSpecialFolder, kNodeStatusLostFolder, kNodeAttrDirectory) != nullptr;
}

void SetRootNodeName(KFileNodeTable* table, std::string_view name, size_t capacity) {
  FileNode* root = table->GetAt(0);
  if (!root) return;
  // The terminator comes on top of capacity: with capacity 10, a name of 14 characters is cut to
  // 10 and 11 bytes are written.
  const size_t length = std::min(name.size(), capacity);
  std::memcpy(root->name, name.data(), length);
  root->name[length] = '\0';
}
