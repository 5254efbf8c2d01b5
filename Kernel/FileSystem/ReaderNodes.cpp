#include "Kernel/FileSystem/ReaderNodes.h"

#include <algorithm>
#include <cstring>

#include "Kernel/Base/Result.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/Volume/VolumeIO.h"

std::string MakeDriveTitle(const std::string& name, const std::string& description) {
  std::string title = name.empty() ? description : "(" + name + ") " + description;
  if (title.empty()) title = "My Drive";
  return title;
}

std::string DriveTitleOf(IVolumeIO* volume) {
  std::string name;
  std::string description;
  if (volume) {
    if (volume->GetName(&name) != kernel::kResultSuccess) name.clear();
    if (volume->GetDescription(&description) != kernel::kResultSuccess) description.clear();
  }
  return MakeDriveTitle(name, description);
}

bool CreateRootAndLostFiles(KFileNodeTable* table, const RootNodeShape& shape) {
  FileNode* root = table->AllocNamedNode(shape.rootName, shape.rootRoom);
  if (!root) return false;
  root->flags = kNodeFlagsSpecialFolder;
  root->attributes = kNodeAttrDirectory;
  root->status = shape.rootStatus;
  root->id = kRootNodeId;
  root->parentId = kRootNodeId;

  FileNode* lost = table->AllocNamedNode(LoadEngineString(kStrLostFiles));
  if (!lost) return false;
  lost->flags = kNodeFlagsSpecialFolder;
  lost->attributes = kNodeAttrDirectory;
  lost->status = kNodeStatusLostFolder;
  lost->id = kLostFilesNodeId;
  lost->parentId = kRootNodeId;
  return true;
}

void SetRootNodeName(KFileNodeTable* table, std::string_view name, size_t capacity) {
  FileNode* root = table->GetAt(0);
  if (!root) return;
  const size_t length = std::min(name.size(), capacity);
  std::memcpy(root->name, name.data(), length);
  root->name[length] = '\0';
}
