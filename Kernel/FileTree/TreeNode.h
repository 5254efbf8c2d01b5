// One node of a check-box file tree: a check state and links, naming a FileNode of
// some reader's node table.
#pragma once

#include "Kernel/Base/Types.h"

struct FileNode;

constexpr u8 kCheckUnchecked = 0;
constexpr u8 kCheckPartial = 1;
constexpr u8 kCheckChecked = 2;

struct TreeNode {
  u8 checkState;
  FileNode* node;
  TreeNode* parent;  // null on the root
  TreeNode* nextSibling;
  TreeNode* firstChild;
};

// Filter of a filtered copy: nonzero keeps the leaf.
using TreeFilterFn = int (*)(TreeNode* leaf, void* filterParam);
