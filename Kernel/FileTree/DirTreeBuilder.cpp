#include "Kernel/FileTree/DirTreeBuilder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "platform/Win32Error.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Progress/Progress.h"

namespace {

bool IsDirectory(const FileNode* node) {
  return (node->flags & kNodeFlagAttributesValid) && (node->attributes & kNodeAttrDirectory);
}

// Nodes that never get a tree node of their own as files.
bool IsPlaceableFile(const FileNode* node) {
  return !IsDirectory(node) && node->size > 0 && node->id != 0 && node->id != node->parentId;
}

class TreeBuild {
 public:
  TreeBuild(KFileNodeTable* table, KFileTree* tree, KProgressClient* progress, int prune,
            u64 maxRevisits)
      : m_pTable(table),
        m_pTree(tree),
        m_pProgress(progress),
        m_nPrune(prune),
        m_nRevisitsLeft(maxRevisits) {}

  int Run();

 private:
  enum Outcome { kDone, kStopped };

  int CollectFolders();
  Outcome LinkFolders();
  int PrepareOrder();
  Outcome PlaceFiles();
  Outcome GatherLostFiles();
  void Finish();

  void Step();
  FileNode* InventFolder(u32 id, u32 parentId);
  int AppendFolder(TreeNode* folder, bool invented);
  bool MayLinkFolder(const TreeNode* folder, const TreeNode* parent) const;
  bool HasLoopingAncestor(const TreeNode* folder, u32 id, u32 parentId) const;
  bool IsWithin(const TreeNode* node, const TreeNode* ancestor) const;
  TreeNode* FindLostFilesFolder() const;

  KFileNodeTable* m_pTable;
  KFileTree* m_pTree;
  KProgressClient* m_pProgress;
  int m_nPrune;
  // Nodes that rewinds for further folders of one id may still go over again.
  u64 m_nRevisitsLeft;
  int m_nCount = 0;
  u64 m_nSteps = 0;
  int m_nInvented = 0;

  // The folder list, position 0 the root; grows while folders are linked.
  std::vector<TreeNode*> m_Folders;
  std::vector<u8> m_FolderInvented;
  // Positions of the folders of each id, in list order: first and last position per
  // id, and the next position with the same id.
  std::unordered_map<u32, std::pair<int, int>> m_FoldersById;
  std::vector<int> m_NextSameId;

  TreeNode* m_pLostFiles = nullptr;
  std::vector<int> m_Order;  // table indexes sorted by parent id
  std::vector<u8> m_Done;
};

void TreeBuild::Step() {
  ++m_nSteps;
  m_pProgress->SetValue(m_nSteps);
}

int TreeBuild::Run() {
  m_pTree->Clear();
  m_nCount = m_pTable ? m_pTable->GetCount() : 0;
  if (m_nCount <= 0) return platform::kErrorInvalidParameter;

  TreeNode* root = m_pTree->CreateRoot(m_pTable->GetAt(0));
  if (!root) return platform::kErrorNotEnoughMemory;

  m_pProgress->SetPhase(kPhaseBuildTree);
  m_pProgress->SetMaxValue(static_cast<u64>(m_nCount));
  m_pProgress->Start();

  if (!AppendFolder(root, false) || !CollectFolders()) {
    m_pProgress->Finish();
    return platform::kErrorNotEnoughMemory;
  }
  if (LinkFolders() == kDone) {
    if (!PrepareOrder()) {
      m_pProgress->Finish();
      return platform::kErrorNotEnoughMemory;
    }
    if (PlaceFiles() == kDone) GatherLostFiles();
  }
  Finish();
  return platform::kErrorSuccess;
}

int TreeBuild::AppendFolder(TreeNode* folder, bool invented) {
  try {
    const int position = static_cast<int>(m_Folders.size());
    m_Folders.push_back(folder);
    m_FolderInvented.push_back(invented ? 1 : 0);
    m_NextSameId.push_back(-1);
    auto [it, added] = m_FoldersById.try_emplace(folder->node->id, position, position);
    if (!added) {
      m_NextSameId[static_cast<size_t>(it->second.second)] = position;
      it->second.second = position;
    }
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int TreeBuild::CollectFolders() {
  for (int i = 1; i < m_nCount; ++i) {
    FileNode* node = m_pTable->GetAt(i);
    if (!IsDirectory(node) || node->id == 0 || node->id == node->parentId) continue;
    TreeNode* folder = m_pTree->NewNode();
    if (!folder) return 0;
    folder->node = node;
    if (!AppendFolder(folder, false)) return 0;
  }
  return 1;
}

FileNode* TreeBuild::InventFolder(u32 id, u32 parentId) {
  char name[32];
  std::snprintf(name, sizeof(name), "$Dir%.5d", ++m_nInvented);
  FileNode* node = m_pTable->AllocNamedNode(name);
  if (!node) return nullptr;
  node->flags = kNodeFlagsFolder;
  node->attributes = kNodeAttrDirectory;
  node->status = kNodeStatusLostFolder;
  node->id = id;
  node->parentId = parentId;
  if (!m_nPrune && m_pTable->GetReaderByteCount() >= 4) node->SetReaderU32(0, 0xFFFFFFFFu);
  return node;
}

// True when ancestor is node or lies above it. The links made here never loop, and
// the walk is bounded by the tree's size all the same.
bool TreeBuild::IsWithin(const TreeNode* node, const TreeNode* ancestor) const {
  u64 steps = 0;
  for (; node; node = node->parent) {
    if (node == ancestor) return true;
    if (++steps > m_pTree->GetNodeCount()) return true;
  }
  return false;
}

// Whether an ancestor of folder (from its parent upward) carries id, or carries
// parentId while naming id as its own parent: the node with id and parentId would
// then sit inside itself.
bool TreeBuild::HasLoopingAncestor(const TreeNode* folder, u32 id, u32 parentId) const {
  u64 steps = 0;
  for (const TreeNode* a = folder->parent; a; a = a->parent) {
    if (++steps > m_pTree->GetNodeCount()) return true;
    const FileNode* n = a->node;
    if (n->id == id || (n->id == parentId && n->parentId == id)) return true;
  }
  return false;
}

// Linking would make a loop when parent lies within folder, when parent names
// folder's id as its parent, or when its ancestors say so by id.
bool TreeBuild::MayLinkFolder(const TreeNode* folder, const TreeNode* parent) const {
  const FileNode* f = folder->node;
  if (parent->node->parentId == f->id || IsWithin(parent, folder)) return false;
  return !HasLoopingAncestor(parent, f->id, f->parentId);
}

TreeNode* TreeBuild::FindLostFilesFolder() const {
  auto it = m_FoldersById.find(kLostFilesNodeId);
  if (it != m_FoldersById.end()) return m_Folders[static_cast<size_t>(it->second.first)];
  return m_Folders[0];
}

// Each folder is linked under one parent at most, so a folder is never in two lists
// of children. A folder that no parent may take gets one invented parent; if even
// that one may not take it (its id is that of "Lost Files"), it is linked under the
// invented folder regardless, which is safe since that folder is not yet linked.
// Invented folders invent nothing: one that no "Lost Files" takes goes under the
// first "Lost Files", or the root. So the list grows at most to twice its size.
TreeBuild::Outcome TreeBuild::LinkFolders() {
  for (size_t position = 1; position < m_Folders.size(); ++position) {
    if (m_pProgress->IsCanceled()) return kStopped;
    Step();
    TreeNode* folder = m_Folders[position];
    TreeNode* invented = nullptr;
    for (;;) {
      TreeNode* parent = nullptr;
      auto it = m_FoldersById.find(folder->node->parentId);
      if (it != m_FoldersById.end()) {
        for (int p = it->second.first; p >= 0; p = m_NextSameId[static_cast<size_t>(p)]) {
          if (MayLinkFolder(folder, m_Folders[static_cast<size_t>(p)])) {
            parent = m_Folders[static_cast<size_t>(p)];
            break;
          }
        }
      }
      if (!parent && invented) parent = invented;
      if (!parent && m_FolderInvented[position]) {
        TreeNode* fallback = FindLostFilesFolder();
        parent = IsWithin(fallback, folder) ? m_Folders[0] : fallback;
      }
      if (parent) {
        KFileTree::LinkFirst(parent, folder);
        break;
      }
      FileNode* node = InventFolder(folder->node->parentId, kLostFilesNodeId);
      if (!node) return kStopped;
      invented = m_pTree->NewNode();
      if (!invented) return kStopped;
      invented->node = node;
      if (!AppendFolder(invented, true)) return kStopped;
    }
  }
  return kDone;
}

int TreeBuild::PrepareOrder() {
  // The first folder of id 1 in list order comes first among its equals once the
  // folders are sorted by id.
  m_pLostFiles = FindLostFilesFolder();
  try {
    m_Order.resize(static_cast<size_t>(m_nCount));
    m_Done.assign(static_cast<size_t>(m_nCount), 0);
    std::iota(m_Order.begin(), m_Order.end(), 0);
    std::stable_sort(m_Order.begin(), m_Order.end(), [this](int a, int b) {
      return m_pTable->GetAt(a)->parentId < m_pTable->GetAt(b)->parentId;
    });
    std::stable_sort(m_Folders.begin(), m_Folders.end(),
                     [](const TreeNode* a, const TreeNode* b) { return a->node->id < b->node->id; });
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// A merge of the folders sorted by id with the nodes sorted by parent id. A folder
// followed by another of the same id rewinds, so that both see the same files.
TreeBuild::Outcome TreeBuild::PlaceFiles() {
  size_t p = 0;
  for (size_t f = 0; f < m_Folders.size(); ++f) {
    TreeNode* folder = m_Folders[f];
    const FileNode* dir = folder->node;
    if (dir->id == dir->parentId && dir->id != 0) continue;
    const size_t start = p;
    for (; p < m_Order.size(); ++p) {
      const size_t index = static_cast<size_t>(m_Order[p]);
      FileNode* node = m_pTable->GetAt(m_Order[p]);
      if (node->id == node->parentId) {
        m_Done[index] = 1;
        continue;
      }
      if (node->parentId > dir->id) break;
      if (node->size <= 0 || node->id == 0 || IsDirectory(node)) {
        m_Done[index] = 1;
        continue;
      }
      if (m_pProgress->IsCanceled()) return kStopped;
      if (!m_Done[index]) Step();
      if (node->parentId == dir->id && !HasLoopingAncestor(folder, node->id, node->parentId)) {
        if (!m_pTree->AddChild(folder, node)) return kStopped;
        m_Done[index] = 1;
      }
    }
    // A rewind goes over the nodes again, and may make a copy of each: only while the
    // budget covers them all. Past it, later folders of the id get what is left.
    if (f + 1 < m_Folders.size() && m_Folders[f + 1]->node->id == dir->id && p != start &&
        p - start <= m_nRevisitsLeft) {
      m_nRevisitsLeft -= p - start;
      p = start;
    }
  }
  return kDone;
}

TreeBuild::Outcome TreeBuild::GatherLostFiles() {
  TreeNode* lostFiles = m_pLostFiles;
  std::unordered_map<u32, TreeNode*> lostFolders;
  for (size_t p = 0; p < m_Order.size(); ++p) {
    FileNode* node = m_pTable->GetAt(m_Order[p]);
    if (m_Done[static_cast<size_t>(m_Order[p])] || !IsPlaceableFile(node)) continue;
    if (m_pProgress->IsCanceled()) return kStopped;
    Step();
    TreeNode* folder = nullptr;
    auto it = lostFolders.find(node->parentId);
    if (it != lostFolders.end()) {
      folder = it->second;
    } else {
      FileNode* invented = InventFolder(node->parentId, lostFiles->node->id);
      if (!invented) return kStopped;
      folder = m_pTree->AddChild(lostFiles, invented);
      if (!folder) return kStopped;
      try {
        lostFolders.emplace(node->parentId, folder);
      } catch (const std::bad_alloc&) {
        return kStopped;
      }
    }
    if (!m_pTree->AddChild(folder, node)) return kStopped;
  }
  return kDone;
}

void TreeBuild::Finish() {
  m_Order.clear();
  m_Order.shrink_to_fit();
  m_Done.clear();
  m_Done.shrink_to_fit();
  m_pProgress->Finish();
  if (!m_nPrune) return;
  // Each copy drops the folders left empty and reverses the order of siblings; two
  // copies give back the order of the build.
  KFileTree pruned;
  pruned.CopyFiltered(m_pTree, nullptr);
  m_pTree->Clear();
  m_pTree->CopyFiltered(&pruned, nullptr);
}

}  // namespace

int KDirTreeBuilder::Build(KFileNodeTable* table, KFileTree* tree, KProgressClient* progress,
                           int prune) {
  if (!tree) return platform::kErrorInvalidParameter;
  KProgressClient silent;
  TreeBuild build(table, tree, progress ? progress : &silent, prune, m_nMaxRevisits);
  return build.Run();
}
