/*
 * Builds directory trees from flat tables of nodes linked by id and parent id, and compares them
 * with text such as Root[A[f],Lost Files], where brackets hold a folder's children. Folders are
 * linked first and files are placed after them; what has no usable parent goes under an invented
 * $Dir folder, normally inside Lost Files. Most tables are built twice, because pruning drops
 * folders that hold no file. The later tests cover progress and cancelling, very deep nesting, the
 * cap on copied files and random damaged tables.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/Win32Error.h"
#include "Kernel/FileTree/DirTreeBuilder.h"
#include "Kernel/Strings/StringIds.h"
#include "Kernel/Strings/StringTable.h"
#include "Kernel/support/SpyProgress.h"
#include "TreeTestSupport.h"

namespace {

using testsupport::SpyProgress;
using treetest::ExpectWellFormed;
using treetest::kFile;
using treetest::kFolder;
using treetest::NodeSpec;
using treetest::Render;

// The two nodes every reader's table starts with.
std::vector<NodeSpec> WithRoots(std::vector<NodeSpec> rest) {
  // Static, because the specs are handed a bare character pointer that must stay valid after this
  // function returns.
  static const std::string lostFiles = LoadEngineString(kStrLostFiles);
  // The root has id 0 and Lost Files id 1 under it, so a test's own nodes start at index 2 and use
  // parent id 0 to sit at the top.
  std::vector<NodeSpec> nodes = {{"Root", 0, 0, kFolder, 0}, {lostFiles.c_str(), 1, 0, kFolder, 0}};
  nodes.insert(nodes.end(), rest.begin(), rest.end());
  return nodes;
}

struct BuildCase {
  const char* what;
  std::vector<NodeSpec> nodes;
  const char* unpruned;
  const char* pruned;
};

// In the three-folder cycle, C's parent id 20 names B, which itself sits below C. C therefore goes
// under an invented folder that carries id 20, and file b with parent 20 shows up both there and
// under B.
TEST(DirTreeBuilder, BuildsTheTreesOfTheseTables) {
  // A new child goes in front of its siblings, which gives the reversed order. In the second case
  // the folders go in as Lost Files, D, E and the files as a, b, so the root reads b, a, E, D,
  // Lost Files. Invented folders are numbered as they are needed: B's missing parent 300 becomes
  // $Dir00001, and the missing parent 200 of g becomes $Dir00002, which h then shares.
  const std::vector<BuildCase> cases = {
      {"a folder and its file",
       WithRoots({{"A", 100, 0, kFolder, 0}, {"f", 101, 100, kFile, 10}}),
       "Root[A[f],Lost Files]", "Root[A[f]]"},
      {"siblings come out in the reverse of table order",
       WithRoots({{"a", 10, 0, kFile, 1}, {"b", 11, 0, kFile, 1}, {"D", 12, 0, kFolder, 0},
                  {"E", 13, 0, kFolder, 0}, {"e", 14, 13, kFile, 1}}),
       "Root[b,a,E[e],D,Lost Files]", "Root[b,a,E[e]]"},
      {"missing parents of folders are invented before those of files",
       WithRoots({{"B", 50, 300, kFolder, 0}, {"g", 51, 200, kFile, 5}, {"h", 52, 200, kFile, 6},
                  {"k", 53, 50, kFile, 7}}),
       "Root[Lost Files[$Dir00002[h,g],$Dir00001[B[k]]]]",
       "Root[Lost Files[$Dir00002[h,g],$Dir00001[B[k]]]]"},
      {"empty files and id 0 get no tree node",
       WithRoots({{"zero", 60, 0, kFile, 0}, {"noid", 0, 0, kFile, 9}, {"neg", 61, 0, kFile, -4},
                  {"self", 62, 62, kFile, 9}}),
       "Root[Lost Files]", "Root"},
      // An invented folder carries the missing id, so files of that parent id go
      // under it as well as under the folder that has the id.
      {"two folders naming each other as parent",
       WithRoots({{"A", 10, 20, kFolder, 0}, {"B", 20, 10, kFolder, 0}, {"a", 11, 10, kFile, 1}}),
       "Root[Lost Files[$Dir00002[a,B],$Dir00001[A[a]]]]",
       "Root[Lost Files[$Dir00002[a],$Dir00001[A[a]]]]"},
      {"a cycle of three folders",
       WithRoots({{"A", 10, 30, kFolder, 0}, {"B", 20, 10, kFolder, 0}, {"C", 30, 20, kFolder, 0},
                  {"b", 21, 20, kFile, 1}}),
       "Root[Lost Files[$Dir00001[b,C[A[B[b]]]]]]", "Root[Lost Files[$Dir00001[b,C[A[B[b]]]]]]"},
      {"a folder that names itself as parent takes nothing",
       WithRoots({{"S", 40, 40, kFolder, 0}, {"s", 41, 40, kFile, 2}}),
       "Root[Lost Files[$Dir00001[s]]]", "Root[Lost Files[$Dir00001[s]]]"},
      {"files go under every folder of their parent id, a folder under one",
       WithRoots({{"P1", 100, 0, kFolder, 0}, {"P2", 100, 0, kFolder, 0}, {"C", 101, 100, kFolder, 0},
                  {"f", 102, 100, kFile, 3}}),
       "Root[P2[f],P1[f,C],Lost Files]", "Root[P2[f],P1[f]]"},
      {"a second folder of id 1 whose parent is missing",
       WithRoots({{"One", 1, 500, kFolder, 0}, {"x", 2, 1, kFile, 1}}),
       "Root[Lost Files[x,$Dir00001[One[x]]]]", "Root[Lost Files[x,$Dir00001[One[x]]]]"},
      {"a file whose id is that of an ancestor of its folder is lost",
       WithRoots({{"A", 10, 0, kFolder, 0}, {"B", 11, 10, kFolder, 0}, {"loop", 10, 11, kFile, 1}}),
       "Root[A[B],Lost Files[$Dir00001[loop]]]", "Root[Lost Files[$Dir00001[loop]]]"},
  };
  for (const BuildCase& c : cases) {
    for (int prune : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (prune ? ", pruned" : ""));
      // Made anew for each run, since Build appends the folders it invents to the table and a
      // second build would find them there.
      KFileNodeTable table(12);
      treetest::AddNodes(&table, c.nodes);
      KFileTree tree;
      KDirTreeBuilder builder;
      ASSERT_EQ(builder.Build(&table, &tree, nullptr, prune), platform::kErrorSuccess);
      EXPECT_EQ(Render(tree.GetRoot()), prune ? c.pruned : c.unpruned);
      ExpectWellFormed(tree);
    }
  }
}

TEST(DirTreeBuilder, InventedFoldersAreLostFoldersAndOnlyTheDiscsCarryTrackKeyMinusOne) {
  for (int prune : {0, 1}) {
    SCOPED_TRACE(prune);
    KFileNodeTable table(12);
    treetest::AddNodes(&table, WithRoots({{"f", 5, 77, kFile, 1}}));
    KFileTree tree;
    KDirTreeBuilder builder;
    ASSERT_EQ(builder.Build(&table, &tree, nullptr, prune), platform::kErrorSuccess);
    // Three nodes went in; the fourth, at index 3, is the folder invented for the missing parent
    // id 77. It takes that id itself and has Lost Files, id 1, as its parent.
    ASSERT_EQ(table.GetCount(), 4);
    const FileNode* invented = table.GetAt(3);
    EXPECT_STREQ(invented->name, "$Dir00001");
    EXPECT_EQ(invented->flags, 0x87);
    EXPECT_EQ(invented->attributes, 0x10);
    EXPECT_EQ(invented->status, 0x08);
    EXPECT_EQ(invented->id, 77u);
    EXPECT_EQ(invented->parentId, 1u);
    EXPECT_EQ(invented->size, 0);
    EXPECT_EQ(invented->timeOrStart, 0u);
    // Of the fields checked here, only this one depends on the prune argument.
    EXPECT_EQ(invented->GetReaderU32(0), prune ? 0u : 0xFFFFFFFFu);
  }
}

TEST(DirTreeBuilder, AnEmptyTableIsRefused) {
  KFileNodeTable table(8);
  KFileTree tree;
  // The tree gets a root first, so that the null root below shows that a refused build also clears
  // what the tree held.
  tree.CreateRoot(nullptr);
  KDirTreeBuilder builder;
  EXPECT_EQ(builder.Build(&table, &tree, nullptr, 1), platform::kErrorInvalidParameter);
  EXPECT_EQ(tree.GetRoot(), nullptr);
  EXPECT_EQ(builder.Build(nullptr, &tree, nullptr, 1), platform::kErrorInvalidParameter);
}

TEST(DirTreeBuilder, ReportsOneStepPerFolderAndFileUnderPhaseFour) {
  KFileNodeTable table(8);
  treetest::AddNodes(&table, WithRoots({{"A", 10, 0, kFolder, 0},
                                        {"a", 11, 10, kFile, 1},
                                        {"lost", 12, 99, kFile, 1},
                                        {"empty", 13, 10, kFile, 0}}));
  KProgressClient client;
  SpyProgress spy;
  client.SetProgress(&spy);
  KFileTree tree;
  KDirTreeBuilder builder;
  ASSERT_EQ(builder.Build(&table, &tree, &client, 1), platform::kErrorSuccess);
  // The maximum of 6 matches the node count of the table, but the root and the empty file report
  // no step, so the values stop at 4.
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"phase " + std::to_string(kPhaseBuildTree), "max 6", "start", "finish"}));
  // Lost Files and A examined as folders, a placed, lost gathered.
  EXPECT_EQ(spy.values, (std::vector<u64>{1, 2, 3, 4}));
}

TEST(DirTreeBuilder, ACancelKeepsWhatWasBuilt) {
  const auto nodes = WithRoots({{"A", 10, 0, kFolder, 0}, {"a", 11, 10, kFile, 1},
                                {"b", 12, 10, kFile, 1}, {"lost", 13, 99, kFile, 1}});
  // A cancel at call n leaves the first n - 1 steps done. At 4, Lost Files, A and a are in place
  // and b is not; at 100 the build runs to its end. Pruning still takes place after a cancel, so
  // at 2 and 3, with no file placed yet, only the root is left.
  struct Case {
    int cancelAt;
    const char* unpruned;
    const char* pruned;
  };
  const std::vector<Case> cases = {
      {1, "Root", "Root"},
      {2, "Root[Lost Files]", "Root"},
      {3, "Root[A,Lost Files]", "Root"},
      {4, "Root[A[a],Lost Files]", "Root[A[a]]"},
      {5, "Root[A[b,a],Lost Files]", "Root[A[b,a]]"},
      {100, "Root[A[b,a],Lost Files[$Dir00001[lost]]]", "Root[A[b,a],Lost Files[$Dir00001[lost]]]"},
  };
  for (const Case& c : cases) {
    for (int prune : {0, 1}) {
      SCOPED_TRACE(std::to_string(c.cancelAt) + (prune ? " pruned" : ""));
      KFileNodeTable table(8);
      treetest::AddNodes(&table, nodes);
      KProgressClient client;
      SpyProgress spy;
      spy.cancelAtCall = c.cancelAt;
      client.SetProgress(&spy);
      KFileTree tree;
      KDirTreeBuilder builder;
      // A cancelled build also returns success, so a caller cannot learn of the cancel from the
      // result.
      ASSERT_EQ(builder.Build(&table, &tree, &client, prune), platform::kErrorSuccess);
      EXPECT_EQ(Render(tree.GetRoot()), prune ? c.pruned : c.unpruned);
      // Progress must be finished exactly once, whether the build was cancelled or not.
      EXPECT_EQ(std::count(spy.calls.begin(), spy.calls.end(), "finish"), 1);
    }
  }
}

TEST(DirTreeBuilder, TablesWithoutTheUsualFirstNodesStillBuild) {
  // With no Lost Files folder in the table, invented folders hang directly under the root. In the
  // last case the root has id 7, so a with parent 7 is its child, while b with parent 0 finds no
  // folder of that id and gets an invented one. The first node serves as root even though it is
  // marked as a file there.
  const std::vector<BuildCase> cases = {
      {"node 1 is a file", {{"Root", 0, 0, kFolder, 0}, {"f", 1, 0, kFile, 3}, {"g", 2, 9, kFile, 3}},
       "Root[$Dir00001[g],f]", "Root[$Dir00001[g],f]"},
      {"only a root", {{"Root", 0, 0, kFolder, 0}}, "Root", "Root"},
      {"the root carries an id", {{"Root", 7, 7, kFile, 5}, {"a", 8, 7, kFolder, 0}, {"b", 9, 0, kFolder, 0}},
       "Root[$Dir00001[b],a]", "Root"},
  };
  for (const BuildCase& c : cases) {
    for (int prune : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (prune ? ", pruned" : ""));
      KFileNodeTable table(8);
      treetest::AddNodes(&table, c.nodes);
      KFileTree tree;
      KDirTreeBuilder builder;
      ASSERT_EQ(builder.Build(&table, &tree, nullptr, prune), platform::kErrorSuccess);
      EXPECT_EQ(Render(tree.GetRoot()), prune ? c.pruned : c.unpruned);
      ExpectWellFormed(tree);
    }
  }
}

// Listed deepest first, so that linking stays cheap; the prune copies then walk a
// chain of a hundred thousand folders.
TEST(DirTreeBuilder, AHundredThousandNestedFoldersBuildWithoutRecursion) {
  constexpr u32 kDepth = 100000;
  KFileNodeTable table(8);
  treetest::AddNodes(&table, WithRoots({{"deep.txt", 5, 1000 + kDepth, kFile, 12}}));
  // Folder ids run from 1001 to 101000, clear of the ids used by the first nodes and the file.
  // Each folder names the id one lower as its parent, and the last one added, 1001, names the
  // root.
  for (u32 i = kDepth; i >= 1; --i) {
    ASSERT_NE(treetest::AddNode(&table, {"d", 1000 + i, i == 1 ? 0 : 1000 + i - 1, kFolder, 0}), nullptr);
  }
  KFileTree tree;
  KDirTreeBuilder builder;
  ASSERT_EQ(builder.Build(&table, &tree, nullptr, 1), platform::kErrorSuccess);
  u32 depth = 0;
  const TreeNode* node = tree.GetRoot();
  for (; node->firstChild; node = node->firstChild) {
    // Lost Files is empty and pruned away, so each level must have a single child.
    ASSERT_EQ(node->firstChild->nextSibling, nullptr);
    ++depth;
  }
  // One step for each folder and one more for the file at the bottom.
  EXPECT_EQ(depth, kDepth + 1);
  EXPECT_STREQ(node->node->name, "deep.txt");
  // Checking the root and adding up the selection have to cope with the same depth. The totals
  // count the file's 12 bytes and leave the folders out.
  tree.SetCheck(tree.GetRoot(), 1);
  u64 bytes = 0;
  int count = 0;
  tree.GetSelectedTotals(&bytes, &count);
  EXPECT_EQ(bytes, 12u);
  EXPECT_EQ(count, 1);
}

// Tables drawn from a few ids, so that ids repeat, parents are missing and folders
// form cycles: every build ends with a sound tree, and invents at most one folder per
// folder and one per lost file.
// Thousands of folders of one id over thousands of files (a damaged disc or scan-result
// file) would ask for their product in tree nodes: every file still shows once, and
// further folders of the id get copies only while the builder's cap covers all of them.
TEST(DirTreeBuilder, CopiesOfFilesUnderFoldersOfOneIdStopAtTheCap) {
  const std::vector<NodeSpec> nodes =
      WithRoots({{"P1", 100, 0, kFolder, 0}, {"P2", 100, 0, kFolder, 0}, {"P3", 100, 0, kFolder, 0},
                 {"f", 101, 100, kFile, 3}, {"g", 102, 100, kFile, 3}});
  // P1 gets both files whatever the cap. A copy for P2 costs two more tree nodes and one for P3
  // another two, so cap 3 pays for P2 but not P3, and cap 4 for both. Cap 1 gives P2 nothing
  // rather than one file of two. Folders left without files are then pruned.
  const struct {
    u64 cap;
    const char* pruned;
  } cases[] = {
      {0, "Root[P1[g,f]]"},
      {1, "Root[P1[g,f]]"},
      {3, "Root[P2[g,f],P1[g,f]]"},
      {4, "Root[P3[g,f],P2[g,f],P1[g,f]]"},
      {KDirTreeBuilder::kMaxRevisits, "Root[P3[g,f],P2[g,f],P1[g,f]]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cap);
    KFileNodeTable table(12);
    treetest::AddNodes(&table, nodes);
    KFileTree tree;
    KDirTreeBuilder builder(c.cap);
    ASSERT_EQ(builder.Build(&table, &tree, nullptr, 1), platform::kErrorSuccess);
    EXPECT_EQ(Render(tree.GetRoot()), c.pruned);
    ExpectWellFormed(tree);
  }
}

TEST(DirTreeBuilder, RandomTablesOfRepeatedIdsAndCyclesAlwaysBuildSoundTrees) {
  // The fixed seed and the plain remainders give the same tables on each run, so a failing round
  // can be repeated by its number.
  std::mt19937 random(20240601);
  for (int round = 0; round < 150; ++round) {
    const int count = 2 + static_cast<int>(random() % 40);
    // At most 12 different ids are spread over up to 41 nodes, so repeats are common. Ids 0 and 1
    // can be drawn too, which lets a node have no id or share that of Lost Files.
    const u32 ids = 1 + random() % 12;
    std::vector<NodeSpec> nodes = WithRoots({});
    for (int i = 2; i < count; ++i) {
      const bool folder = random() % 2;
      const u32 id = static_cast<u32>(random() % ids);
      const u32 parentId = static_cast<u32>(random() % ids);
      // Sizes run from 0 to 2, so some files are empty and get no place in the tree.
      nodes.push_back({folder ? "D" : "f", id, parentId, folder ? kFolder : kFile,
                       static_cast<i64>(random() % 3)});
    }
    for (int prune : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "round " << round << " prune " << prune);
      KFileNodeTable table(12);
      treetest::AddNodes(&table, nodes);
      KFileTree tree;
      KDirTreeBuilder builder;
      ASSERT_EQ(builder.Build(&table, &tree, nullptr, prune), platform::kErrorSuccess);
      ASSERT_NE(tree.GetRoot(), nullptr);
      ExpectWellFormed(tree);
      // The table's count includes the nodes put in, so a table of 30 may gain at most 60 invented
      // folders.
      EXPECT_LE(table.GetCount(), 3 * count);
    }
  }
}

}  // namespace
