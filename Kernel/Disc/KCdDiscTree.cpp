// The joined tree: the disc object's records, with every reader's tree grafted under
// its track folder or the drive's root, then compacted.
#include <memory>
#include <new>

#include "platform/Win32Error.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/FileTree/DirTreeBuilder.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeWalk.h"


TreeNode* KCdDiscFileSystem::FindNodeByKey(KFileTree* tree, TreeNode* start, i32 key) const {
  if (!tree || !start) return nullptr;
  auto ours = [this](const TreeNode* node) { return node && node->node && node->node->owner == this; };
  // Only this object's records are looked at or descended into; bounded by the tree's
  // node count so that looping links cannot hold the search.
  TreeNode* found = nullptr;
  WalkDescendants(
      start, tree->GetNodeCount(),
      [&](TreeNode* node) {
        if (!ours(node) || GetTrackKey(node->node) != key) return true;
        found = node;
        return false;
      },
      [&](const TreeNode* node) { return ours(node) && ours(node->firstChild); });
  return found;
}

int KCdDiscFileSystem::BuildTree(KFileTree* tree) {
  if (!tree) return platform::kErrorInvalidParameter;
  KDirTreeBuilder builder;
  const int result = builder.Build(&m_Table, tree, this, 0);
  if (result != platform::kErrorSuccess) return result;

  for (const ReaderEntry& entry : m_Readers) {
    if (!tree->GetRoot()) break;
    KFileTree* subTree = new (std::nothrow) KFileTree();
    if (!subTree) continue;
    try {
      m_SubTrees.push_back(subTree);
    } catch (const std::bad_alloc&) {
      delete subTree;
      continue;
    }
    WithRelay(entry.reader, [&](IFileSystem* r) { return r->BuildTree(subTree); });

    // A reader whose pruned tree is empty is not grafted.
    TreeNode* subRoot = subTree->GetRoot();
    if (!subRoot || !subRoot->firstChild || !subRoot->node) continue;
    int count = 0;
    entry.reader->GetFsCount(&count);
    subRoot->node->status |= static_cast<u16>(entry.sourceFlag);
    subRoot->node->attributes |= kNodeAttrReaderRoot;

    TreeNode* target = count > 0 ? tree->GetRoot()
                                 : FindNodeByKey(tree, tree->GetRoot(), entry.trackIndex);
    if (target) tree->GraftTree(target, subTree);
  }

  // Two filtered copies drop every folder left empty (the empty "Lost Files", a
  // track folder no reader filled) and give the siblings back their order.
  std::unique_ptr<KFileTree> compact(new (std::nothrow) KFileTree());
  if (compact && compact->CopyFiltered(tree, nullptr)) {
    tree->Clear();
    tree->CopyFiltered(compact.get(), nullptr);
  }
  return result;
}
