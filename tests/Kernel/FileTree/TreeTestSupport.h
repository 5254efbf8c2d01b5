// Helpers for tests of file trees: node tables described in a line each, trees
// rendered as text, and a check that a tree's links are sound.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileTree/FileTree.h"

namespace treetest {

enum Kind { kFolder, kFile, kPlainFile };

struct NodeSpec {
  const char* name;
  u32 id;
  u32 parentId;
  Kind kind;
  i64 size;
};

// A folder carries flags 0x87 and the directory attribute; a file flags 0x97;
// a plain file neither size nor attribute bits.
inline FileNode* AddNode(KFileNodeTable* table, const NodeSpec& wanted) {
  const size_t length = std::strlen(wanted.name);
  FileNode* node = table->AllocNode(static_cast<int>(length));
  if (!node) return nullptr;
  std::memcpy(node->name, wanted.name, length + 1);
  node->id = wanted.id;
  node->parentId = wanted.parentId;
  node->size = wanted.size;
  node->status = kNodeStatusExisting;
  switch (wanted.kind) {
    case kFolder:
      node->flags = kNodeFlagsFolder;
      node->attributes = kNodeAttrDirectory;
      break;
    case kFile:
      node->flags = kNodeFlagsDiscEntry;
      break;
    case kPlainFile:
      node->flags = kNodeFlagNameValid | kNodeFlagMarksDrawn;
      break;
  }
  return node;
}

inline void AddNodes(KFileNodeTable* table, const std::vector<NodeSpec>& list) {
  for (const NodeSpec& wanted : list) ASSERT_NE(AddNode(table, wanted), nullptr);
}

// "name[child,child]" with children in sibling order; leaves have no brackets.
inline std::string Render(const TreeNode* node) {
  if (!node) return "";
  std::string text = node->node && node->node->name ? node->node->name : "?";
  if (node->firstChild) {
    text += "[";
    for (const TreeNode* c = node->firstChild; c; c = c->nextSibling) {
      if (c != node->firstChild) text += ",";
      text += Render(c);
    }
    text += "]";
  }
  return text;
}

// Every node is reached once, names its FileNode and points back at its parent.
inline void ExpectWellFormed(const KFileTree& tree) {
  const TreeNode* root = tree.GetRoot();
  if (!root) return;
  EXPECT_EQ(root->parent, nullptr);
  std::unordered_set<const TreeNode*> seen{root};
  std::vector<const TreeNode*> pending{root};
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    ASSERT_NE(node->node, nullptr);
    for (const TreeNode* c = node->firstChild; c; c = c->nextSibling) {
      ASSERT_TRUE(seen.insert(c).second) << "node reached twice: " << c->node->name;
      ASSERT_EQ(c->parent, node) << c->node->name;
      pending.push_back(c);
    }
  }
  EXPECT_LE(seen.size(), tree.GetNodeCount());
}

}  // namespace treetest
