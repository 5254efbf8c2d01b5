/*
 * Walks a block of directory entries in stored order and makes a file node for each short entry
 * that passes the tests and the filter. Long-name parts come before their short entry, so they are
 * gathered in the shared state until NameOf uses them up. That state outlives a ReadEntries call,
 * so a name may begin in one block and end in the next if blocks are read in order.
 */
#include "Kernel/Fat/FatEntryLister.h"

#include <cstring>

#include "Kernel/Fat/FatConstants.h"
#include "Kernel/Fat/FatDateTime.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileNode/FileNodeTable.h"
#include "Kernel/FileSystem/NameFilter.h"

namespace fat {

FatEntryLister::FatEntryLister(KFileNodeTable* nodes, FatLongNameState* longName, char* nameBuffer,
                               NameFilter* filter, const DirEntryLimits& limits)
    : m_pNodes(nodes), m_pLongName(longName), m_pNameBuffer(nameBuffer), m_pFilter(filter), m_Limits(limits) {}

bool FatEntryLister::IsSkipped(const FatDirEntry& entry) const {
  const u8 first = entry.FirstByte();
  const u8 attributes = entry.Attributes();
  // A first byte of 0 skips only this entry; the walk goes on to those behind it.
  if (first == 0 || first == ' ' || first == '.') return true;
  if ((attributes & kAttrVolumeLabel) && attributes != kAttrLongNamePart) return true;
  if (!IsValidDirEntry(entry, m_Limits)) return true;
  // IsValidDirEntry has already applied a non-zero fatEntryCount, so this decides only when the
  // count is 0: every short entry is then skipped.
  return attributes != kAttrLongNamePart && entry.FirstCluster() >= m_Limits.fatEntryCount;
}

std::string FatEntryLister::NameOf(const FatDirEntry& entry) {
  std::string name;
  if (m_pLongName->partCount > 0 && m_pLongName->IsWholeNameOf(entry)) {
    name = m_pLongName->GatheredName();
    if (!IsValidLongName(name.c_str())) name.clear();
  }
  if (name.empty()) name = ShortEntryName(entry);
  // Reset even when the long name was not used, or its parts would run on into the next entry's
  // name.
  m_pLongName->Reset();
  return name;
}

FileNode* FatEntryLister::MakeNode(const FatDirEntry& entry, u32 parentId) {
  // The node takes its name from the shared buffer, so ReadEntries must fill that first.
  FileNode* node = m_pNodes->AllocNamedNode(m_pNameBuffer);
  if (!node) return nullptr;
  u64 time = 0;
  // The result can be ignored: a stamp out of range leaves time at 0.
  DosDateTimeToFileTime(entry.WriteDate(), entry.WriteTime(), &time);
  node->flags = kNodeFlagsFatEntry;
  node->size = entry.Size();
  node->timeOrStart = time;
  node->attributes = entry.Attributes();
  node->status = entry.IsDeleted() ? kNodeStatusDeleted : kNodeStatusExisting;
  node->id = entry.FirstCluster();
  node->parentId = parentId;
  node->SetReaderU32(kNodeFirstClusterOffset, entry.FirstCluster());
  return node;
}

bool FatEntryLister::ReadEntries(const u8* entries, u32 count, u32 parentId, std::vector<FileNode*>* made,
                                 int* madeCount) {
  for (u32 k = 0; k < count; ++k) {
    const FatDirEntry entry(entries + u64{k} * kDirEntryBytes);
    if (IsSkipped(entry)) {
      m_pLongName->Reset();
      continue;
    }
    if (entry.IsLongNamePart()) {
      m_pLongName->AddPart(entry);
      continue;
    }
    std::string name = NameOf(entry);
    if (m_pFilter && !m_pFilter->Accept(name.c_str())) continue;
    if (name.size() > static_cast<size_t>(kMaxNameBytes)) name.resize(kMaxNameBytes);
    std::memcpy(m_pNameBuffer, name.c_str(), name.size() + 1);
    FileNode* node = MakeNode(entry, parentId);
    // Nodes made before the failure stay in made and madeCount.
    if (!node) return false;
    if (made) made->push_back(node);
    if (madeCount) ++*madeCount;
  }
  return true;
}

}  // namespace fat
