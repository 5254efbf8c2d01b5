// The tree of found files and folders that the user sees and ticks. Its nodes point
// into the readers' node tables and never own file data; it keeps running totals of
// the checked files. Trees are rebuilt from the readers, never stored.
//
// Every walk here is iterative and visits a node at most once, so a tree of any
// depth, or a damaged structure that loops, neither overflows the stack nor hangs.
#pragma once

#include "Kernel/Base/Serializable.h"
#include "Kernel/FileNode/BlockPool.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Progress/Progress.h"

class KFileTree : public ISerializable, public KProgressClient {
 public:
  static constexpr int kNodesPerBlock = 2048;

  KFileTree();
  ~KFileTree() override;
  KFileTree(const KFileTree&) = delete;
  KFileTree& operator=(const KFileTree&) = delete;

  // A tree is never stored: both return 0.
  int Load(IDataStream* stream) override;
  int Save(IDataStream* stream) override;

  TreeNode* GetRoot() const { return m_pRoot; }
  static TreeNode* FirstChild(const TreeNode* node) { return node ? node->firstChild : nullptr; }
  static TreeNode* NextSibling(const TreeNode* node) { return node ? node->nextSibling : nullptr; }

  // A zeroed node from the pool, or null.
  TreeNode* NewNode();
  // The existing root, or a new one naming node (null when no node can be had).
  TreeNode* CreateRoot(FileNode* node);
  // A new node naming node, put first among parent's children; null when parent is
  // null or no node can be had.
  TreeNode* AddChild(TreeNode* parent, FileNode* node);
  // Puts child first among parent's children and makes parent its parent.
  static void LinkFirst(TreeNode* parent, TreeNode* child);

  // Totals to 0, no root, every node freed; nodes handed out before are invalid.
  void Clear();

  // Checks (nonzero) or unchecks node and everything below it, keeps the selected
  // totals and updates the ancestors' states.
  void SetCheck(TreeNode* node, int checked);
  void GetSelectedTotals(u64* bytes, int* count) const;
  // Size and number of every countable file below the root, checked or not.
  void CountFiles(u64* bytes, int* count) const;

  // Removes, below start (null: the root), every folder left without children;
  // start itself stays.
  void PruneEmptyDirs(TreeNode* start);
  // Copies source's whole tree under a new node first among parent's children.
  // 1, or 0 when parent is null, the source has no root or no node can be had.
  int GraftTree(TreeNode* parent, KFileTree* source);
  // Copies source's descendants under destination; the first failed allocation
  // stops the copy.
  void CopyChildren(TreeNode* destination, const TreeNode* source);
  // Copies source into this tree (under the existing root, or a new root naming the
  // source root's FileNode), leaving out leaves the filter rejects, then prunes the
  // folders left empty. Sibling order comes out reversed. 1, or 0 when source has no
  // root, is this tree, or no root can be had.
  int CopyFiltered(KFileTree* source, TreeFilterFn filter);
  void SetFilterParam(void* parameter) { m_pFilterParam = parameter; }

  // Tree nodes handed out since the last Clear; no walk visits more than these.
  u64 GetNodeCount() const { return m_nNodeCount; }

 private:
  void SetSubtreeCheck(TreeNode* node, int checked);
  void UpdateAncestors(TreeNode* node);
  void CountLeaf(TreeNode* node, int checked);
  // Copies the children of source under destination; 1 when every allocation
  // succeeded. filter may be null.
  int CopySubtree(TreeNode* destination, const TreeNode* source, TreeFilterFn filter);

  void* m_pFilterParam = nullptr;
  KBlockPool m_NodePool;
  TreeNode* m_pRoot = nullptr;
  u64 m_nSelectedBytes = 0;
  u64 m_nSelectedCount = 0;
  u64 m_nNodeCount = 0;
};
