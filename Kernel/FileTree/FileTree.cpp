/*
 * Keeps a tree of check-box nodes in a block pool, together with running totals of the checked
 * files. A check change first runs down through the descendants, adjusting the totals before each
 * state is overwritten, and then up, deriving each ancestor's state from its children. Nodes are
 * linked by plain pointers into the pool and are freed all together. The node count serves as the
 * upper bound for walks.
 */
#include "Kernel/FileTree/FileTree.h"

#include <cstring>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/TreeWalk.h"

namespace {

// Both flags are required: without valid attributes a directory cannot be told from a file, and
// without a valid size there is nothing to add.
bool IsCountable(const TreeNode* tree) {
  const FileNode* node = tree->node;
  if (!node) return false;
  const u16 needed = kNodeFlagSizeValid | kNodeFlagAttributesValid;
  return (node->flags & needed) == needed && !(node->attributes & kNodeAttrDirectory);
}

}  // namespace

KFileTree::KFileTree() : m_NodePool(static_cast<int>(sizeof(TreeNode)), kNodesPerBlock) {}

KFileTree::~KFileTree() { Clear(); }

int KFileTree::Load(IDataStream* stream) {
  (void)stream;
  return 0;
}

int KFileTree::Save(IDataStream* stream) {
  (void)stream;
  return 0;
}

TreeNode* KFileTree::NewNode() {
  void* storage = m_NodePool.Alloc(1);
  if (!storage) return nullptr;
  // No constructor runs on pool storage; zeroing gives the null links that end every walk.
  std::memset(storage, 0, sizeof(TreeNode));
  ++m_nNodeCount;
  return static_cast<TreeNode*>(storage);
}

TreeNode* KFileTree::CreateRoot(FileNode* node) {
  if (m_pRoot) return m_pRoot;
  TreeNode* root = NewNode();
  if (!root) return nullptr;
  root->node = node;
  m_pRoot = root;
  return root;
}

TreeNode* KFileTree::AddChild(TreeNode* parent, FileNode* node) {
  if (!parent) return nullptr;
  TreeNode* child = NewNode();
  if (!child) return nullptr;
  child->node = node;
  LinkFirst(parent, child);
  return child;
}

// Links at the front in constant time, so adding A, B, C lists C, B, A. The child must not be in
// another list, because its nextSibling is overwritten.
void KFileTree::LinkFirst(TreeNode* parent, TreeNode* child) {
  child->parent = parent;
  child->nextSibling = parent->firstChild;
  parent->firstChild = child;
}

void KFileTree::Clear() {
  m_nSelectedBytes = 0;
  m_nSelectedCount = 0;
  m_pRoot = nullptr;
  m_nNodeCount = 0;
  m_NodePool.FreeAll();
}

void KFileTree::CountLeaf(TreeNode* node, int checked) {
  if (node->firstChild || !node->node || !(node->node->flags & kNodeFlagSizeValid)) return;
  if (!IsCountable(node)) return;
  const u64 size = static_cast<u64>(node->node->size);
  // Only a change of state counts, so checking a checked file again adds nothing. The caller must
  // therefore set checkState after this call.
  if (checked && node->checkState == kCheckUnchecked) {
    m_nSelectedBytes += size;
    m_nSelectedCount += 1;
  } else if (!checked && node->checkState == kCheckChecked) {
    // Stops at 0 instead of wrapping the unsigned total, should the node's size have grown since
    // it was added.
    m_nSelectedBytes = m_nSelectedBytes >= size ? m_nSelectedBytes - size : 0;
    m_nSelectedCount = m_nSelectedCount ? m_nSelectedCount - 1 : 0;
  }
}

void KFileTree::SetCheck(TreeNode* node, int checked) {
  if (!node) return;
  CountLeaf(node, checked);
  node->checkState = checked ? kCheckChecked : kCheckUnchecked;
  SetSubtreeCheck(node, checked);
  // Comes last because it reads the states just set below.
  UpdateAncestors(node);
}

void KFileTree::SetSubtreeCheck(TreeNode* node, int checked) {
  const u8 state = checked ? kCheckChecked : kCheckUnchecked;
  WalkDescendants(node, m_nNodeCount, [&](TreeNode* descendant) {
    CountLeaf(descendant, checked);
    descendant->checkState = state;
    return true;
  });
}

void KFileTree::UpdateAncestors(TreeNode* node) {
  u64 steps = 0;
  for (TreeNode* parent = node->parent; parent; parent = parent->parent) {
    if (++steps > m_nNodeCount) return;
    TreeNode* child = parent->firstChild;
    if (!child) continue;
    // The first child's state stands until a sibling differs: checked, checked, unchecked gives
    // partial at the third. Children that are all partial leave it partial.
    u8 state = child->checkState;
    u64 siblings = 0;
    for (child = child->nextSibling; child && ++siblings <= m_nNodeCount; child = child->nextSibling) {
      if (child->checkState != state) {
        state = kCheckPartial;
        break;
      }
    }
    parent->checkState = state;
  }
}

void KFileTree::GetSelectedTotals(u64* bytes, int* count) const {
  if (bytes) *bytes = m_nSelectedBytes;
  if (count) *count = static_cast<int>(m_nSelectedCount);
}

// Walks the tree afresh on each call, where GetSelectedTotals only reads stored sums.
void KFileTree::CountFiles(u64* bytes, int* count) const {
  u64 totalBytes = 0;
  int totalCount = 0;
  WalkDescendants(m_pRoot, m_nNodeCount, [&](const TreeNode* node) {
    if (IsCountable(node)) {
      totalBytes += static_cast<u64>(node->node->size);
      ++totalCount;
    }
    return true;
  });
  if (bytes) *bytes = totalBytes;
  if (count) *count = totalCount;
}
