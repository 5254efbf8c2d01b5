#include "Kernel/FileSystem/KFileSystemRegistry.h"

#include <new>

#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"

namespace {

// A plain pointer: the registry goes when DestroyInstance says, not at static
// destruction.
KFileSystemRegistry* g_pInstance = nullptr;

}  // namespace

KFileSystemRegistry& KFileSystemRegistry::Instance() {
  if (!g_pInstance) g_pInstance = new KFileSystemRegistry();
  return *g_pInstance;
}

void KFileSystemRegistry::DestroyInstance() {
  if (!g_pInstance) return;
  // The readers go while the registry still stands, since their destructors may
  // reach it through a factory handle of their own.
  g_pInstance->DestroyAll();
  delete g_pInstance;
  g_pInstance = nullptr;
}

KFileSystemRegistry::KFileSystemRegistry() : m_Creators(GetFileSystemCreatorTable()) {}

KFileSystemRegistry::~KFileSystemRegistry() { DestroyAll(); }

IFileSystem* KFileSystemRegistry::Create(int type) {
  for (const FileSystemCreator& row : m_Creators) {
    if (row.type != type) continue;
    IFileSystem* reader = row.create ? row.create() : nullptr;
    if (!reader) return nullptr;
    try {
      m_Entries.push_back({type, reader});
    } catch (const std::bad_alloc&) {
      delete reader;
      return nullptr;
    }
    return reader;
  }
  return nullptr;
}

int KFileSystemRegistry::GetType(const IFileSystem* reader) const {
  for (const Entry& entry : m_Entries) {
    if (entry.reader == reader) return entry.type;
  }
  return kFileSystemNone;
}

int KFileSystemRegistry::Destroy(IFileSystem* reader) {
  for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
    if (it->reader != reader) continue;
    // The entry goes before the reader, so a destructor that reaches the registry
    // finds it consistent.
    m_Entries.erase(it);
    delete reader;
    return 1;
  }
  return 0;
}

void KFileSystemRegistry::DestroyAll() {
  // Taken out first: a reader's destructor may use a factory handle of its own, and
  // the release of that handle must find nothing left to delete twice.
  std::vector<Entry> entries;
  entries.swap(m_Entries);
  for (const Entry& entry : entries) delete entry.reader;
}

IFileSystem* KFileSystemRegistry::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_Entries[static_cast<size_t>(index)].reader;
}

int KFileSystemRegistry::GetTypeAt(int index) const {
  if (index < 0 || index >= GetCount()) return kFileSystemNone;
  return m_Entries[static_cast<size_t>(index)].type;
}
