#include "Kernel/Base/EngineObjects.h"

#include <utility>

#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/Device/DeviceRegistry.h"
#include "Kernel/Progress/Progress.h"

namespace {

// Constant-initialised, so it exists before any engine object is constructed and
// outlives every one of them.
constinit IProgress g_nullProgress;

// Plain pointers: their lifetime is ruled by Create() and Destroy(), not by the order
// of static destructors.
constinit KDeviceRegistry* g_deviceRegistry = nullptr;
// 3. the file-system registry: added with the file-system factory.
// 4. the raw file-type records: added with the raw file-type registry.
// 5. the static raw file-type registry handle: added with the raw file-type registry.
constinit KDeviceList* g_deviceList = nullptr;

// Takes down at exit whatever was made lazily or not destroyed explicitly.
struct ExitTeardown {
  ~ExitTeardown() { EngineObjects::Destroy(); }
};
ExitTeardown g_exitTeardown;

}  // namespace

void EngineObjects::Create() {
  // 1. NullProgress is constant-initialised.
  DeviceRegistry();  // 2
  // 3, 4, 5: see above.
  DeviceList();  // 6
}

void EngineObjects::Destroy() {
  // 6. The list goes first: its volumes close their devices and hand them back to the
  // device registry.
  delete std::exchange(g_deviceList, nullptr);
  // 5, 4, 3: see above.
  // 2. Any device still registered.
  delete std::exchange(g_deviceRegistry, nullptr);
  // 1. NullProgress lives on to the end of the process.
}

IProgress& EngineObjects::NullProgress() { return g_nullProgress; }

KDeviceRegistry& EngineObjects::DeviceRegistry() {
  if (!g_deviceRegistry) g_deviceRegistry = new KDeviceRegistry;
  return *g_deviceRegistry;
}

KDeviceList& EngineObjects::DeviceList() {
  if (!g_deviceList) g_deviceList = new KDeviceList;
  return *g_deviceList;
}
