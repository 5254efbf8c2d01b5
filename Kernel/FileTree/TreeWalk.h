// Bounded depth-first walks over tree nodes, with an explicit stack so that depth
// costs heap, not call stack.
#pragma once

#include <vector>

#include "Kernel/FileTree/TreeNode.h"

// Calls visit(node) for every node below start, in child order, parents before their
// children; the children of a node for which descend(node) is false are left out.
// Stops after limit nodes, which a tree of limit nodes never reaches unless its links
// loop. visit returns false to stop the walk.
template <typename Visit, typename Descend>
void WalkDescendants(const TreeNode* start, u64 limit, Visit visit, Descend descend) {
  if (!start) return;
  std::vector<TreeNode*> cursors;
  cursors.push_back(start->firstChild);
  u64 visited = 0;
  while (!cursors.empty()) {
    TreeNode* node = cursors.back();
    if (!node) {
      cursors.pop_back();
      continue;
    }
    cursors.back() = node->nextSibling;
    if (++visited > limit) return;
    if (!visit(node)) return;
    if (node->firstChild && descend(node)) cursors.push_back(node->firstChild);
  }
}

// The same walk into every node's children.
template <typename Visit>
void WalkDescendants(const TreeNode* start, u64 limit, Visit visit) {
  WalkDescendants(start, limit, visit, [](const TreeNode*) { return true; });
}
