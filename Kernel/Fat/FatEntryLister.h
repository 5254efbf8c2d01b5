// Turns the 32-byte entries of a directory into nodes: long names gathered over the
// entries before their short entry, entries that fail the plausibility tests or the
// filter skipped. The long-name state and the name buffer belong to the reader (they
// are part of its saved state); the lister only works on them.
#pragma once

#include <string>
#include <vector>

#include "Kernel/Base/Types.h"
#include "Kernel/Fat/FatDirEntry.h"
#include "Kernel/Fat/FatLongName.h"

struct FileNode;
class KFileNodeTable;
class NameFilter;

namespace fat {

class FatEntryLister {
 public:
  // limits.fatEntryCount also bounds the first cluster of every non-long-name entry.
  FatEntryLister(KFileNodeTable* nodes, FatLongNameState* longName, char* nameBuffer,
                 NameFilter* filter, const DirEntryLimits& limits);

  // Reads count entries into nodes with parentId; the nodes made are appended to
  // made when given and counted in madeCount when given. false without memory.
  [[nodiscard]] bool ReadEntries(const u8* entries, u32 count, u32 parentId,
                                 std::vector<FileNode*>* made, int* madeCount);

 private:
  // True for an entry that is no file, folder or long-name part of a listing.
  bool IsSkipped(const FatDirEntry& entry) const;
  // The long name gathered right before the entry when it is whole and valid, else
  // the 8.3 name.
  std::string NameOf(const FatDirEntry& entry);
  FileNode* MakeNode(const FatDirEntry& entry, u32 parentId);

  KFileNodeTable* m_pNodes;
  FatLongNameState* m_pLongName;
  char* m_pNameBuffer;  // kNameBufferBytes
  NameFilter* m_pFilter;
  DirEntryLimits m_Limits;
};

}  // namespace fat
