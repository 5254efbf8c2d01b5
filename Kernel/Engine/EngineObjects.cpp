#include "Kernel/Engine/EngineObjects.h"

#include <utility>

#include "Kernel/Device/DeviceRegistry.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/RawScan/KRawScanMgr.h"

namespace {

// 4. The raw file-type records are made by the first registry handle and emptied by
//    the last, so they need no code here.
KRawScanMgr* g_pRawScanHandle = nullptr;  // 5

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
  KDeviceList::DestroyInstance();
  // 5. When no Deep Scan reader holds a handle of its own, this releases every
  // recogniser and empties the records (4).
  delete std::exchange(g_pRawScanHandle, nullptr);
  // 3. The readers, then the registry.
  KFileSystemRegistry::DestroyInstance();
  // 2. Any device still registered.
  KDeviceRegistry::DestroyInstance();
  // 1. NullProgress lives on to the end of the process.
}

IProgress& EngineObjects::NullProgress() { return *GetNullProgress(); }

KDeviceRegistry& EngineObjects::DeviceRegistry() { return KDeviceRegistry::Instance(); }

KFileSystemRegistry& EngineObjects::FileSystemRegistry() { return KFileSystemRegistry::Instance(); }

KDeviceList& EngineObjects::DeviceList() { return KDeviceList::Instance(); }
