/*
 * Checks that a device made by the factory stays in the engine's device registry until the factory
 * destroys it, and that destroying it writes one trace line with the pointer while debug output is
 * on. Counts are compared with a starting value because the registry does not belong to the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Kernel/Base/Trace.h"
#include "Kernel/Device/CdRomDevice.h"
#include "Kernel/Device/DeviceFactory.h"
#include "Kernel/Device/DeviceRegistry.h"
#include "Kernel/Engine/EngineObjects.h"
#include "support/TestSupport.h"

namespace {

TEST(DeviceFactory, DevicesAreRegisteredUntilDestroyed) {
  KDeviceRegistry& registry = EngineObjects::DeviceRegistry();
  int before = registry.GetCount();
  KDeviceFactory factory;
  IDevice* first = factory.CreateDevice();
  IDevice* second = factory.CreateDevice();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->IsOpen(), 0);
  EXPECT_NE(dynamic_cast<ICdDevice*>(first), nullptr);
  EXPECT_EQ(registry.GetCount(), before + 2);

  EXPECT_EQ(factory.DestroyDevice(first), 1);
  EXPECT_FALSE(registry.Contains(first));
  EXPECT_TRUE(registry.Contains(second));
  // The object is already gone here. A pointer the registry no longer holds gives 0, as null does.
  EXPECT_EQ(factory.DestroyDevice(first), 0);
  EXPECT_EQ(factory.DestroyDevice(nullptr), 0);

  // This device did not come from the factory, so it is refused and the count still includes only
  // the second device.
  KCdRomDevice unregistered;
  EXPECT_EQ(factory.DestroyDevice(&unregistered), 0);
  EXPECT_EQ(registry.GetCount(), before + 1);
  EXPECT_EQ(factory.DestroyDevice(second), 1);
  EXPECT_EQ(registry.GetCount(), before);
}

TEST(DeviceFactory, DestroyTracesThePointer) {
  KDeviceFactory factory;
  IDevice* device = factory.CreateDevice();
  char expected[64];
  // The text is formatted before the destroy call, while the pointer is still valid.
  std::snprintf(expected, sizeof expected, "DestroyDevice:%p\n", static_cast<void*>(device));
  testsupport::DebugOutputOn listening;
  testing::internal::CaptureStderr();
  factory.DestroyDevice(device);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), expected);
}

// A program with windows has nobody on its standard error: without
// ORVANE_DEBUG_OUTPUT the engine's trace lines are not written at all.
TEST(DeviceFactory, TracesNothingWhenNobodyListens) {
  ::unsetenv("ORVANE_DEBUG_OUTPUT");
  KDeviceFactory factory;
  IDevice* device = factory.CreateDevice();
  testing::internal::CaptureStderr();
  factory.DestroyDevice(device);
  // Calling the trace function directly shows that the silence does not depend on the factory.
  TracePrint("%s %d\n", "a line", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
