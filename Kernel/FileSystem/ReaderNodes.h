// What every reader makes the same way: the drive's title and the first two nodes of
// a table (the root and "Lost Files"). A node with a copy of its name comes from
// KFileNodeTable::AllocNamedNode.
#pragma once

#include <string>
#include <string_view>

#include "Kernel/Base/Types.h"

struct FileNode;
class IVolumeIO;
class KFileNodeTable;

// "(name) description", the description alone when there is no name, "My Drive"
// when both are empty.
std::string MakeDriveTitle(const std::string& name, const std::string& description);
// The title of the volume's drive from its name and description; a query that fails
// counts as empty, as does a null volume.
std::string DriveTitleOf(IVolumeIO* volume);

// A new node named name with the given id, parent, flags, status and attributes, or
// null when the table has no room.
FileNode* AllocReaderNode(KFileNodeTable* table, std::string_view name, u32 id, u32 parentId, u16 flags,
                          u16 status, u16 attributes);

// Records 0 and 1 of a table: the root (a special folder with rootStatus, id 0, its
// own parent, rootName with room for rootRoom bytes) and "Lost Files" below it.
// false when the table gave no node.
struct RootNodeShape {
  std::string_view rootName;
  int rootRoom = 0;
  u16 rootStatus = 0;
};
[[nodiscard]] bool CreateRootAndLostFiles(KFileNodeTable* table, const RootNodeShape& shape);
// Renames record 0 to name, cut at capacity bytes (at most its room).
void SetRootNodeName(KFileNodeTable* table, std::string_view name, size_t capacity);
