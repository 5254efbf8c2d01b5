#include "Kernel/Engine/EngineObjects.h"

#include <utility>

#include "Kernel/Device/DeviceRegistry.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/Progress/Progress.h"
#include "Kernel/RawScan/KRawScanMgr.h"

namespace {

// The raw file-type registry handle. The raw file-type records are made by the first
// registry handle and emptied by the last, so they need no code here.
KRawScanMgr* g_pRawScanHandle = nullptr;

}  // namespace

void EngineObjects::Create() {
  // NullProgress is constant-initialised.
  DeviceRegistry();
  FileSystemRegistry();
  // The registry handle makes the raw file-type records and loads the plug-ins.
  if (!g_pRawScanHandle) g_pRawScanHandle = new KRawScanMgr;
  DeviceList();
  // The file-system factory finds a volume's record in the device list.
  FileSystemRegistry().SetDeviceRecordLookup(&LookupDeviceListRecord);
}

void EngineObjects::Destroy() {
  // The device list goes first: its volumes close their devices and hand them back to
  // the device registry.
  KDeviceList::DestroyInstance();
  // When no Deep Scan reader holds a registry handle of its own, this releases every
  // recogniser and empties the raw file-type records.
  delete std::exchange(g_pRawScanHandle, nullptr);
  // The readers, then the file-system registry.
  KFileSystemRegistry::DestroyInstance();
  // Any device still registered, then the device registry.
  KDeviceRegistry::DestroyInstance();
  // NullProgress lives on to the end of the process.
}

IProgress& EngineObjects::NullProgress() { return *GetNullProgress(); }

KDeviceRegistry& EngineObjects::DeviceRegistry() { return KDeviceRegistry::Instance(); }

KFileSystemRegistry& EngineObjects::FileSystemRegistry() { return KFileSystemRegistry::Instance(); }

KDeviceList& EngineObjects::DeviceList() { return KDeviceList::Instance(); }
