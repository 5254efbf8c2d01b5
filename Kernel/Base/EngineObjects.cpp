#include "Kernel/Base/EngineObjects.h"

#include <utility>

#include "Kernel/Device/DeviceRegistry.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/RawScan/KRawScanMgr.h"

namespace {

// Constant-initialised, so it exists before any engine object is constructed and
// outlives every one of them.
constinit IProgress g_nullProgress;

// Plain pointers, never static objects with destructors: the objects go when
// Destroy() says, not when static destruction happens to reach this file.
KDeviceRegistry* g_pDeviceRegistry = nullptr;          // 2
KFileSystemRegistry* g_pFileSystemRegistry = nullptr;  // 3
// 4. The raw file-type records are made by the first registry handle and emptied by
//    the last, so they need no code here.
KRawScanMgr* g_pRawScanHandle = nullptr;               // 5
KDeviceList* g_pDeviceList = nullptr;                  // 6

}  // namespace

void EngineObjects::Create() {
  // 1. NullProgress is constant-initialised.
  DeviceRegistry();      // 2
  FileSystemRegistry();  // 3
  // 4 comes with 5.
  if (!g_pRawScanHandle) g_pRawScanHandle = new KRawScanMgr;  // 5: loads the plug-ins
  DeviceList();          // 6
  // The file-system factory finds a volume's record in the device list.
  FileSystemRegistry().SetDeviceRecordLookup(&LookupDeviceListRecord);
}

void EngineObjects::Destroy() {
  // 6. The list goes first: its volumes close their devices and hand them back to the
  // device registry.
  delete std::exchange(g_pDeviceList, nullptr);
  // 5. When no Deep Scan reader holds a handle of its own, this releases every
  // recogniser and empties the records (4).
  delete std::exchange(g_pRawScanHandle, nullptr);
  // 3.
  if (g_pFileSystemRegistry) {
    // The readers go while the registry still stands, since their destructors may
    // reach it through a factory handle of their own.
    g_pFileSystemRegistry->DestroyAll();
    delete g_pFileSystemRegistry;
    g_pFileSystemRegistry = nullptr;
  }
  // 2. Any device still registered.
  delete std::exchange(g_pDeviceRegistry, nullptr);
  // 1. NullProgress lives on to the end of the process.
}

IProgress& EngineObjects::NullProgress() { return g_nullProgress; }

KDeviceRegistry& EngineObjects::DeviceRegistry() {
  if (!g_pDeviceRegistry) g_pDeviceRegistry = new KDeviceRegistry;
  return *g_pDeviceRegistry;
}

KFileSystemRegistry& EngineObjects::FileSystemRegistry() {
  if (!g_pFileSystemRegistry) g_pFileSystemRegistry = new KFileSystemRegistry();
  return *g_pFileSystemRegistry;
}

KDeviceList& EngineObjects::DeviceList() {
  if (!g_pDeviceList) g_pDeviceList = new KDeviceList;
  return *g_pDeviceList;
}
