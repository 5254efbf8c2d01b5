#include "support/TreeExercise.h"

#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeWalk.h"
#include "Kernel/Stream/IFileStream.h"

namespace fuzzing {

namespace {

int KeepEverySecond(TreeNode*, void* parameter) {
  int* counter = static_cast<int*>(parameter);
  return (*counter)++ % 2;
}

// Reads the start and the last byte of the file; false when it does not open.
bool OpenAndRead(IFileSystem* reader, FileNode* node, std::vector<u8>* buffer) {
  IFileStream* stream = reader->OpenFile(node);
  if (!stream) return false;
  u64 size = 0;
  stream->GetSize(&size);
  u64 done = 0;
  stream->Read(buffer->data(), buffer->size(), &done);
  i64 position = 0;
  if (size > 0 && stream->Seek(kSeekFromEnd, -1, &position) == kStreamSuccess) {
    stream->Read(buffer->data(), buffer->size(), &done);
  }
  delete stream;
  return true;
}

}  // namespace

// A file the tree must show somewhere. A node with the directory attribute is no file
// to the tree's copies (nor to the readers), even where its flags leave the attribute
// unsaid and the builder places it as one.
bool MustBePlaced(const FileNode* node) {
  return !node->IsDirectory() && node->size > 0 && node->id != 0 && node->id != node->parentId;
}

void ExerciseReader(IFileSystem* reader, KFileNodeTable* table, int maxOpens, u32 readBytes) {
  KFileTree tree;
  const int nodesBefore = table->GetCount();
  if (reader->BuildTree(&tree) == 0 && tree.GetRoot()) {
    u64 bytes = 0;
    int count = 0;
    tree.SetCheck(tree.GetRoot(), 1);
    tree.GetSelectedTotals(&bytes, &count);
    tree.CountFiles(&bytes, &count);
    u64 names = 0;
    std::unordered_set<const FileNode*> shown{tree.GetRoot()->node};
    WalkDescendants(tree.GetRoot(), tree.GetNodeCount(), [&](TreeNode* node) {
      if (node->node && node->node->name) names += std::string(node->node->name).size();
      shown.insert(node->node);
      return true;
    });
    // Every file lands in the tree: under its folder, or in "Lost Files".
    for (int i = 0; i < nodesBefore; ++i) {
      if (MustBePlaced(table->GetAt(i)) && !shown.count(table->GetAt(i))) std::abort();
    }
    tree.SetCheck(tree.GetRoot(), 0);

    KFileTree copy;
    int counter = 0;
    copy.SetFilterParam(&counter);
    copy.CopyFiltered(&tree, &KeepEverySecond);
    copy.PruneEmptyDirs(nullptr);
  }

  std::vector<u8> buffer(readBytes);
  int opened = 0;
  for (int i = 0; i < table->GetCount() && opened < maxOpens; ++i) {
    FileNode* node = table->GetAt(i);
    if (!node || node->IsDirectory()) continue;
    if (OpenAndRead(reader, node, &buffer)) ++opened;
  }
}

void ReadTreeFiles(KFileTree* tree, int maxOpens, u32 readBytes) {
  if (!tree->GetRoot()) return;
  std::vector<u8> buffer(readBytes);
  int opened = 0;
  WalkDescendants(tree->GetRoot(), tree->GetNodeCount(), [&](TreeNode* node) {
    FileNode* file = node->node;
    if (file && file->owner && !file->IsDirectory() && OpenAndRead(file->owner, file, &buffer)) ++opened;
    return opened < maxOpens;
  });
}

}  // namespace fuzzing
