/*
 * Keeps one process-wide list of file types behind counted handles. Taking a handle while none
 * exists loads the plug-ins, and dropping the last one releases the recognisers and frees the
 * list. Handles hold no state of their own, so a selection or found count set through one is seen
 * through the others.
 */
#include "Kernel/RawScan/KRawScanMgr.h"

#include <vector>

#include "Kernel/RawScan/RawPluginLoader.h"
#include "platform/ProgramPath.h"

namespace {

// The registry. Its records are made by the first handle and freed by the last, so no
// static destructor can run while a handle still uses them.
struct RawTypeRegistry {
  int handleCount = 0;
  std::vector<RawFileTypeInfo>* records = nullptr;
};

constinit RawTypeRegistry g_Registry;

// Built on first use, so the folder can be set before any handle is taken; a change while handles
// exist waits for the next load.
std::string& PluginFolderSetting() {
  static std::string folder;
  return folder;
}

RawFileTypeInfo* RecordAt(int index) {
  // The sign is tested before the cast, which would turn -1 into a huge index.
  if (!g_Registry.records || index < 0 || static_cast<size_t>(index) >= g_Registry.records->size()) return nullptr;
  return &(*g_Registry.records)[static_cast<size_t>(index)];
}

}  // namespace

KRawScanMgr::KRawScanMgr() {
  // The count goes up only after the load: if loading throws, no destructor runs to take it down
  // again.
  if (g_Registry.handleCount == 0) LoadPlugins();
  ++g_Registry.handleCount;
}

KRawScanMgr::~KRawScanMgr() {
  if (--g_Registry.handleCount == 0) UnloadTypes();
}

int KRawScanMgr::LoadPlugins() {
  if (!g_Registry.records) g_Registry.records = new std::vector<RawFileTypeInfo>();
  return LoadRawPlugins(GetPluginFolder(), g_Registry.records);
}

int KRawScanMgr::UnloadTypes() {
  // The records hold plain pointers, so the recognisers are released before the list is deleted.
  // The null set afterwards makes the next first handle start a new list.
  if (g_Registry.records) UnloadRawTypes(g_Registry.records);
  delete g_Registry.records;
  g_Registry.records = nullptr;
  return 1;
}

int KRawScanMgr::GetTypeCount() {
  return g_Registry.records ? static_cast<int>(g_Registry.records->size()) : 0;
}

int KRawScanMgr::GetTypeInfo(int index, RawFileTypeInfo* out) {
  const RawFileTypeInfo* info = RecordAt(index);
  if (!info || !out) return 0;
  *out = *info;
  return 1;
}

const RawFileTypeInfo* KRawScanMgr::PeekTypeInfo(int index) { return RecordAt(index); }

void KRawScanMgr::SetTypeSelected(int index, int selected) {
  if (RawFileTypeInfo* info = RecordAt(index)) info->selected = selected;
}

void KRawScanMgr::SetFoundCount(int index, int count) {
  if (RawFileTypeInfo* info = RecordAt(index)) info->foundCount = count;
}

void KRawScanMgr::ResetFoundCounts() {
  if (!g_Registry.records) return;
  for (RawFileTypeInfo& info : *g_Registry.records) info.foundCount = 0;
}

void KRawScanMgr::SetPluginFolder(const std::string& folder) { PluginFolderSetting() = folder; }

std::string KRawScanMgr::GetPluginFolder() {
  const std::string& folder = PluginFolderSetting();
  return folder.empty() ? platform::FolderOfPath(platform::GetProgramPath()) : folder;
}
