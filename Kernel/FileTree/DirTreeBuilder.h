// Turns a reader's flat node table into its check-box file tree: folders are linked
// under the folder that carries their parent id, a folder is invented for a parent id
// that no folder carries, files go under their folder, and files whose folder is
// unknown gather in invented folders inside "Lost Files".
#pragma once

class KFileNodeTable;
class KFileTree;
class KProgressClient;

class KDirTreeBuilder {
 public:
  // Node 0 of the table is the root and node 1 "Lost Files". Invented folders become
  // new nodes of the table. prune nonzero (every reader) drops folders left empty;
  // zero (the disc object) keeps them and marks invented folders with the track key
  // -1 in their first reader bytes. progress may be null.
  // 0 (also after a cancel), 87 for an empty table, 8 when out of memory.
  int Build(KFileNodeTable* table, KFileTree* tree, KProgressClient* progress, int prune);
};
