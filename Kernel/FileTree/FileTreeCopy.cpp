// Copies, grafts and pruning of KFileTree.
#include <unordered_set>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"

namespace {

bool NamesDirectory(const TreeNode* tree) {
  return tree->node && (tree->node->attributes & kNodeAttrDirectory);
}

}  // namespace

void KFileTree::PruneEmptyDirs(TreeNode* start) {
  if (!start) start = m_pRoot;
  if (!start) return;
  // One frame per folder being pruned: the folder, its last kept child and the child
  // being looked at. A child is judged after its own children were pruned.
  struct Frame {
    TreeNode* folder;
    TreeNode* kept;
    TreeNode* current;
  };
  std::vector<Frame> frames;
  frames.push_back({start, nullptr, start->firstChild});
  u64 entered = 1;
  while (!frames.empty()) {
    TreeNode* current = frames.back().current;
    if (current) {
      // A well-formed tree enters each node once; more means its links loop.
      if (++entered > m_nNodeCount) return;
      frames.push_back({current, nullptr, current->firstChild});
      continue;
    }
    frames.pop_back();
    if (frames.empty()) break;
    Frame& up = frames.back();
    TreeNode* child = up.current;
    TreeNode* next = child->nextSibling;
    if (NamesDirectory(child) && !child->firstChild) {
      if (up.kept) {
        up.kept->nextSibling = next;
      } else {
        up.folder->firstChild = next;
      }
    } else {
      up.kept = child;
    }
    up.current = next;
  }
}

int KFileTree::CopySubtree(TreeNode* destination, const TreeNode* source, TreeFilterFn filter) {
  struct Frame {
    const TreeNode* next;  // the next source child to copy
    TreeNode* destination;
  };
  // Each source node is copied once at most: a link back to a node already seen (a
  // loop in a damaged structure) ends that list of children.
  std::unordered_set<const TreeNode*> seen;
  seen.insert(source);
  std::vector<Frame> frames;
  frames.push_back({source->firstChild, destination});
  while (!frames.empty()) {
    Frame& frame = frames.back();
    const TreeNode* child = frame.next;
    if (!child || !seen.insert(child).second) {
      frames.pop_back();
      continue;
    }
    frame.next = child->nextSibling;
    if (filter && !child->firstChild &&
        !filter(const_cast<TreeNode*>(child), m_pFilterParam)) {
      continue;
    }
    TreeNode* copy = AddChild(frame.destination, child->node);
    if (!copy) return 0;
    if (child->firstChild) frames.push_back({child->firstChild, copy});
  }
  return 1;
}

void KFileTree::CopyChildren(TreeNode* destination, const TreeNode* source) {
  if (!destination || !source) return;
  CopySubtree(destination, source, nullptr);
}

int KFileTree::GraftTree(TreeNode* parent, KFileTree* source) {
  if (!parent || !source || source == this || !source->m_pRoot) return 0;
  TreeNode* graft = AddChild(parent, source->m_pRoot->node);
  if (!graft) return 0;
  CopyChildren(graft, source->m_pRoot);
  return 1;
}

int KFileTree::CopyFiltered(KFileTree* source, TreeFilterFn filter) {
  if (!source || source == this || !source->m_pRoot) return 0;
  TreeNode* root = CreateRoot(source->m_pRoot->node);
  if (!root) return 0;
  // A failed allocation stops the copy; what was copied is kept and pruned.
  CopySubtree(root, source->m_pRoot, filter);
  PruneEmptyDirs(root);
  return 1;
}
