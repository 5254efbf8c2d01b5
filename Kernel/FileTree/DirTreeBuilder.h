// Turns a reader's flat node table into its check-box file tree: folders are linked
// under the folder that carries their parent id, a folder is invented for a parent id
// that no folder carries, files go under their folder, and files whose folder is
// unknown gather in invented folders inside "Lost Files".
#pragma once

#include "Kernel/Base/Types.h"

class KFileNodeTable;
class KFileTree;
class KProgressClient;

class KDirTreeBuilder {
 public:
  // A file goes under every folder that carries its parent id (a directory shared by
  // the sessions of a disc shows in each): the nodes of the id are gone over again for
  // each further folder. Those second looks are capped in all, so that a damaged disc or
  // scan-result file with thousands of folders of one id over thousands of files cannot
  // ask for their product in time and tree nodes; a folder past the cap gets no copies.
  static constexpr u64 kMaxRevisits = u64{1} << 21;

  KDirTreeBuilder() = default;
  // For tests: another cap.
  explicit KDirTreeBuilder(u64 maxRevisits) : m_nMaxRevisits(maxRevisits) {}

  // Node 0 of the table is the root and node 1 "Lost Files". Invented folders become
  // new nodes of the table. prune nonzero (every reader) drops folders left empty;
  // zero (the disc object) keeps them and marks invented folders with the track key
  // -1 in their first reader bytes. progress may be null.
  // 0 (also after a cancel), 87 for an empty table, 8 when out of memory.
  int Build(KFileNodeTable* table, KFileTree* tree, KProgressClient* progress, int prune);

 private:
  u64 m_nMaxRevisits = kMaxRevisits;
};
