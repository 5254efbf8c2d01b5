/*
 * Exercises a tree of checkable nodes by building small shapes, running one operation and
 * comparing check states, byte and file totals, or the tree rendered as text. The fixture takes
 * each FileNode from a table and links it into the tree under test, so a node's place comes from
 * the call that adds it. A new child goes in front of its siblings, which is why the expected
 * strings list children in the reverse of the order they were added. The last two tests run the
 * same operations on a very deep chain and on links that loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kernel/FileTree/FileTree.h"
#include "TreeTestSupport.h"

namespace {

using treetest::AddNode;
using treetest::ExpectWellFormed;
using treetest::kFile;
using treetest::kFolder;
using treetest::kPlainFile;
using treetest::Render;

class FileTreeTest : public ::testing::Test {
 protected:
  // A null parent makes the node the root, so a test has to add the root first and hang the rest
  // from it. Each node gets parentId 0: the shape comes from the links alone, not from the ids.
  TreeNode* Add(TreeNode* parent, const char* name, treetest::Kind kind, i64 size = 0) {
    FileNode* node = AddNode(&table_, {name, ++nextId_, 0, kind, size});
    if (!parent) return tree_.CreateRoot(node);
    return tree_.AddChild(parent, node);
  }

  std::pair<u64, int> Selected() const {
    u64 bytes = 0;
    int count = 0;
    tree_.GetSelectedTotals(&bytes, &count);
    return {bytes, count};
  }

  // Declared before tree_ so that it is destroyed after it: the tree's nodes point at FileNodes
  // allocated here.
  KFileNodeTable table_{8};
  KFileTree tree_;
  u32 nextId_ = 0;
};

TEST_F(FileTreeTest, CheckingAFolderCountsItsFilesAndUncheckingOneMakesAncestorsPartial) {
  TreeNode* root = Add(nullptr, "root", kFolder);
  TreeNode* outer = Add(root, "outer", kFolder);
  Add(root, "sibling", kFile, 5);
  TreeNode* folder = Add(outer, "folder", kFolder);
  Add(folder, "f30", kFile, 30);
  TreeNode* f20 = Add(folder, "f20", kFile, 20);
  Add(folder, "f10", kFile, 10);

  // The three files give 30 + 20 + 10 = 60 bytes. outer follows its only child and becomes
  // checked, while root stays partial because sibling is still unchecked.
  tree_.SetCheck(folder, 1);
  EXPECT_EQ(Selected(), std::make_pair(u64{60}, 3));
  EXPECT_EQ(folder->checkState, kCheckChecked);
  EXPECT_EQ(outer->checkState, kCheckChecked);
  EXPECT_EQ(root->checkState, kCheckPartial);

  tree_.SetCheck(f20, 0);
  EXPECT_EQ(Selected(), std::make_pair(u64{40}, 2));
  EXPECT_EQ(folder->checkState, kCheckPartial);
  EXPECT_EQ(outer->checkState, kCheckPartial);
  EXPECT_EQ(root->checkState, kCheckPartial);

  // Checking the folder again adds only the file that was unchecked.
  tree_.SetCheck(folder, 1);
  EXPECT_EQ(Selected(), std::make_pair(u64{60}, 3));
  // Checking a folder that is already fully checked must add nothing; counting its files again
  // would give 120 bytes and 6 files.
  tree_.SetCheck(folder, 1);
  EXPECT_EQ(Selected(), std::make_pair(u64{60}, 3));
  // sibling was never checked, so its 5 bytes must not be subtracted here: the byte total is
  // unsigned and would wrap below zero.
  tree_.SetCheck(root, 0);
  EXPECT_EQ(Selected(), std::make_pair(u64{0}, 0));
  EXPECT_EQ(root->checkState, kCheckUnchecked);
}

TEST_F(FileTreeTest, OnlyCountableLeavesChangeTheTotals) {
  // bytes and count are the totals expected once the leaf is checked; what serves both as the
  // trace text and as the leaf's name.
  struct Case {
    const char* what;
    treetest::Kind kind;
    i64 size;
    u64 bytes;
    int count;
  };
  const std::vector<Case> cases = {
      {"file of 7 bytes", kFile, 7, 7, 1},
      {"empty file", kFile, 0, 0, 1},
      {"file without size or attribute bits", kPlainFile, 9, 0, 0},
      {"folder without children", kFolder, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tree_.Clear();
    TreeNode* root = Add(nullptr, "root", kFolder);
    TreeNode* leaf = Add(root, c.what, c.kind, c.size);
    // The leaf is root's only child, so root becomes checked with it even when the leaf adds
    // nothing to the totals.
    tree_.SetCheck(leaf, 1);
    EXPECT_EQ(leaf->checkState, kCheckChecked);
    EXPECT_EQ(root->checkState, kCheckChecked);
    EXPECT_EQ(Selected(), std::make_pair(c.bytes, c.count));
    tree_.SetCheck(leaf, 0);
    EXPECT_EQ(Selected(), std::make_pair(u64{0}, 0));
  }
}

TEST_F(FileTreeTest, CountFilesCountsEveryCountableFileBelowTheRoot) {
  // The root is itself a countable file of 1000 bytes, which shows that counting starts below it.
  TreeNode* root = Add(nullptr, "root", kFile, 1000);
  // Starting from 1 shows that CountFiles overwrites its outputs, even when there is nothing to
  // count.
  u64 bytes = 1;
  int count = 1;
  tree_.CountFiles(&bytes, &count);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(count, 0);

  TreeNode* folder = Add(root, "folder", kFolder);
  Add(folder, "a", kFile, 100);
  Add(folder, "b", kFile, 0);
  Add(folder, "plain", kPlainFile, 50);
  Add(root, "c", kFile, 11);
  // 100 + 0 + 11 = 111 bytes in three files: the empty file counts, the plain one's 50 bytes do
  // not.
  tree_.CountFiles(&bytes, &count);
  EXPECT_EQ(bytes, 111u);
  EXPECT_EQ(count, 3);
}

TEST_F(FileTreeTest, PruneRemovesFoldersEmptiedFromBelowButNeverTheStart) {
  TreeNode* root = Add(nullptr, "root", kFolder);
  TreeNode* a = Add(root, "A", kFolder);
  Add(a, "B", kFolder);
  TreeNode* keep = Add(root, "keep", kFolder);
  Add(keep, "empty", kFolder);
  Add(keep, "f", kFile, 1);
  Add(keep, "empty2", kFolder);
  Add(root, "plain leaf", kPlainFile, 0);
  TreeNode* lone = Add(root, "lone", kFolder);

  // lone is empty, but as the starting folder it stays, and nothing outside it is touched.
  tree_.PruneEmptyDirs(lone);
  EXPECT_EQ(Render(root), "root[lone,plain leaf,keep[empty2,f,empty],A[B]]");
  // Null starts at the root. Removing B empties A, so A goes too; keep survives through f, and the
  // plain leaf stays because it is no folder.
  tree_.PruneEmptyDirs(nullptr);
  EXPECT_EQ(Render(root), "root[plain leaf,keep[f]]");
  ExpectWellFormed(tree_);
}

// param is the pointer given to SetFilterParam, so the i64 behind it must still be alive when the
// copy runs. A nonzero result keeps the leaf.
int KeepBigFiles(TreeNode* leaf, void* param) {
  return leaf->node->size >= *static_cast<i64*>(param) ? 1 : 0;
}

int RejectAll(TreeNode*, void*) { return 0; }

TEST_F(FileTreeTest, FilteredCopiesKeepWhatTheFilterAcceptsAndReverseSiblings) {
  TreeNode* root = Add(nullptr, "root", kFolder);
  TreeNode* small = Add(root, "small", kFolder);
  Add(small, "s1", kFile, 1);
  TreeNode* mixed = Add(root, "mixed", kFolder);
  Add(mixed, "m1", kFile, 1);
  Add(mixed, "m100", kFile, 100);
  Add(mixed, "m200", kFile, 200);
  Add(root, "empty", kFolder);
  tree_.SetCheck(root, 1);
  ASSERT_EQ(Render(root), "root[empty,mixed[m200,m100,m1],small[s1]]");

  KFileTree once;
  i64 threshold = 100;
  once.SetFilterParam(&threshold);
  ASSERT_EQ(once.CopyFiltered(&tree_, KeepBigFiles), 1);
  // mixed has size 0 and would fail the threshold itself; it is kept for the files below it, while
  // small and empty end up with nothing and are dropped.
  EXPECT_EQ(Render(once.GetRoot()), "root[mixed[m100,m200]]");
  EXPECT_EQ(once.GetRoot()->checkState, kCheckUnchecked);
  u64 bytes = 1;
  int count = 1;
  once.GetSelectedTotals(&bytes, &count);
  EXPECT_EQ(count, 0);

  KFileTree twice;
  ASSERT_EQ(twice.CopyFiltered(&once, nullptr), 1);
  // A null filter accepts everything, and the second copy reverses the siblings back to their
  // first order.
  EXPECT_EQ(Render(twice.GetRoot()), "root[mixed[m200,m100]]");

  KFileTree none;
  // Rejecting every leaf is still a success: the copy holds the root alone.
  ASSERT_EQ(none.CopyFiltered(&tree_, RejectAll), 1);
  EXPECT_EQ(Render(none.GetRoot()), "root");

  // An existing root is kept and the source's children join it.
  ASSERT_EQ(twice.CopyFiltered(&once, nullptr), 1);
  EXPECT_EQ(Render(twice.GetRoot()), "root[mixed[m200,m100],mixed[m200,m100]]");
  ExpectWellFormed(twice);

  KFileTree empty;
  // An empty source and a tree copied into itself are both refused with 0.
  EXPECT_EQ(none.CopyFiltered(&empty, nullptr), 0);
  EXPECT_EQ(none.CopyFiltered(&none, nullptr), 0);
}

TEST_F(FileTreeTest, GraftCopiesTheWholeSourceUnderANewFirstChild) {
  TreeNode* root = Add(nullptr, "disc", kFolder);
  Add(root, "existing", kFolder);

  KFileTree source;
  FileNode* sourceRoot = AddNode(&table_, {"iso", 500, 0, kFolder, 0});
  TreeNode* sr = source.CreateRoot(sourceRoot);
  TreeNode* dir = source.AddChild(sr, AddNode(&table_, {"dir", 501, 500, kFolder, 0}));
  source.AddChild(dir, AddNode(&table_, {"x", 502, 501, kFile, 3}));
  source.AddChild(sr, AddNode(&table_, {"y", 503, 500, kFile, 4}));
  source.SetCheck(sr, 1);

  EXPECT_EQ(tree_.GraftTree(nullptr, &source), 0);
  KFileTree empty;
  EXPECT_EQ(tree_.GraftTree(root, &empty), 0);
  ASSERT_EQ(tree_.GraftTree(root, &source), 1);
  EXPECT_EQ(Render(root), "disc[iso[dir[x],y],existing]");
  // The graft makes new tree nodes but shares the FileNodes, so those must outlive both trees. The
  // check marks set in the source do not come along.
  EXPECT_EQ(root->firstChild->node, sourceRoot);
  EXPECT_EQ(root->firstChild->checkState, kCheckUnchecked);
  EXPECT_EQ(root->firstChild->firstChild->checkState, kCheckUnchecked);
  ExpectWellFormed(tree_);
}

TEST_F(FileTreeTest, ClearEmptiesTreeAndTotals) {
  TreeNode* root = Add(nullptr, "root", kFolder);
  tree_.SetCheck(Add(root, "f", kFile, 9), 1);
  tree_.Clear();
  EXPECT_EQ(tree_.GetRoot(), nullptr);
  EXPECT_EQ(Selected(), std::make_pair(u64{0}, 0));
  EXPECT_EQ(tree_.GetNodeCount(), 0u);
  EXPECT_EQ(KFileTree::FirstChild(nullptr), nullptr);
  EXPECT_EQ(KFileTree::NextSibling(nullptr), nullptr);
  EXPECT_EQ(tree_.Save(nullptr), 0);
  EXPECT_EQ(tree_.Load(nullptr), 0);
}

// Walks over a tree as deep as a damaged disc may describe run without recursion.
TEST_F(FileTreeTest, AChainOfAHundredThousandFoldersIsWalkedWithoutRecursion) {
  constexpr int kDepth = 100000;
  TreeNode* node = Add(nullptr, "root", kFolder);
  TreeNode* root = node;
  for (int i = 0; i < kDepth; ++i) node = Add(node, "d", kFolder);
  TreeNode* leaf = Add(node, "leaf", kFile, 42);

  tree_.SetCheck(root, 1);
  EXPECT_EQ(Selected(), std::make_pair(u64{42}, 1));
  // The leaf is the only file, so unchecking it must turn every folder above it unchecked rather
  // than partial, all the way up to the root.
  tree_.SetCheck(leaf, 0);
  EXPECT_EQ(root->checkState, kCheckUnchecked);
  tree_.SetCheck(leaf, 1);
  EXPECT_EQ(root->checkState, kCheckChecked);
  u64 bytes = 0;
  int count = 0;
  tree_.CountFiles(&bytes, &count);
  EXPECT_EQ(count, 1);

  KFileTree copy;
  ASSERT_EQ(copy.CopyFiltered(&tree_, nullptr), 1);
  KFileTree grafted;
  grafted.CreateRoot(root->node);
  ASSERT_EQ(grafted.GraftTree(grafted.GetRoot(), &copy), 1);
  int depth = 0;
  for (const TreeNode* n = grafted.GetRoot(); n->firstChild; n = n->firstChild) ++depth;
  // The count is of links, not nodes: one from the new root to the copied root, kDepth through the
  // folders and one to the leaf, 100,002 in all.
  EXPECT_EQ(depth, kDepth + 2);

  // Without the leaf, pruning empties the whole chain.
  node->firstChild = nullptr;
  tree_.PruneEmptyDirs(nullptr);
  EXPECT_EQ(root->firstChild, nullptr);
}

// Links that loop (which no operation here makes, but memory damage could) end walks
// instead of hanging them or overflowing the stack.
TEST_F(FileTreeTest, WalksEndOnLinksThatLoop) {
  struct Damage {
    const char* what;
    void (*apply)(TreeNode* root, TreeNode* a, TreeNode* b);
  };
  const std::vector<Damage> damages = {
      {"child loops to an ancestor", [](TreeNode*, TreeNode* a, TreeNode* b) { b->firstChild = a; }},
      {"sibling loops to itself", [](TreeNode*, TreeNode* a, TreeNode*) { a->nextSibling = a; }},
      {"parents loop", [](TreeNode*, TreeNode* a, TreeNode* b) { a->parent = b; }},
      {"root is its own child", [](TreeNode* root, TreeNode*, TreeNode*) { root->firstChild = root; }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // From the second case on, Clear meets the links the previous case left behind, so it has to
    // end on them as well.
    tree_.Clear();
    TreeNode* root = Add(nullptr, "root", kFolder);
    TreeNode* a = Add(root, "a", kFolder);
    TreeNode* b = Add(a, "b", kFolder);
    Add(b, "f", kFile, 1);
    d.apply(root, a, b);

    // Totals and check states are not compared, as a looping tree has no meaningful ones; these
    // calls only have to return. The copy and the graft, however, must come out with sound links.
    tree_.SetCheck(root, 1);
    tree_.SetCheck(b, 0);
    u64 bytes = 0;
    int count = 0;
    tree_.CountFiles(&bytes, &count);
    KFileTree copy;
    EXPECT_EQ(copy.CopyFiltered(&tree_, nullptr), 1);
    ExpectWellFormed(copy);
    KFileTree graft;
    graft.CreateRoot(root->node);
    EXPECT_EQ(graft.GraftTree(graft.GetRoot(), &tree_), 1);
    ExpectWellFormed(graft);
    // Pruning comes last because it changes the links that the calls before it are meant to meet.
    tree_.PruneEmptyDirs(nullptr);
  }
}

}  // namespace
