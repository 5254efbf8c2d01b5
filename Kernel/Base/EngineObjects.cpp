#include "Kernel/Base/EngineObjects.h"

#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/Progress/Progress.h"

namespace {

// Constant-initialised, so it exists before any engine object is constructed and
// outlives every one of them.
constinit IProgress g_nullProgress;

// Plain pointers, never static objects with destructors: the objects go when
// Destroy() says, not when static destruction happens to reach this file.
KFileSystemRegistry* g_pFileSystemRegistry = nullptr;

}  // namespace

void EngineObjects::Create() {
  FileSystemRegistry();
}

void EngineObjects::Destroy() {
  if (g_pFileSystemRegistry) {
    // The readers go while the registry still stands, since their destructors may
    // reach it through a factory handle of their own.
    g_pFileSystemRegistry->DestroyAll();
    delete g_pFileSystemRegistry;
    g_pFileSystemRegistry = nullptr;
  }
}

IProgress& EngineObjects::NullProgress() { return g_nullProgress; }

KFileSystemRegistry& EngineObjects::FileSystemRegistry() {
  if (!g_pFileSystemRegistry) g_pFileSystemRegistry = new KFileSystemRegistry();
  return *g_pFileSystemRegistry;
}
