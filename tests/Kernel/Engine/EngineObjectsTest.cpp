/*
 * Takes the engine's shared objects through creation, use, destruction and use again, with the
 * plug-in folder set before anything is loaded.
 */
#include <gtest/gtest.h>

#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/DeviceManager/DeviceList.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/RawScan/KRawScanMgr.h"
#include "support/TestSupport.h"

namespace {

TEST(EngineObjects, StartUpLoadsThePlugInsAndShutDownReleasesEverything) {
  KRawScanMgr::SetPluginFolder(testsupport::BinDir().string());
  EngineObjects::Create();
  {
    // The handle and factory live in this block so that they are gone before Destroy runs.
    KRawScanMgr handle;
    EXPECT_GT(handle.GetTypeCount(), 0) << "Ostrel.api beside the program was not loaded";
    KFileSystemFactory factory;
    ASSERT_NE(factory.CreateFileSystem(kFileSystemDeepScan), nullptr);
    // Counts the file system just created.
    EXPECT_EQ(EngineObjects::FileSystemRegistry().GetCount(), 1);
  }
  EngineObjects::Destroy();

  // Everything is made afresh after a shut-down, and the registry starts empty.
  KRawScanMgr handle;
  // No second Create is called: the new handle alone must bring the types back.
  EXPECT_GT(handle.GetTypeCount(), 0);
  EXPECT_EQ(EngineObjects::FileSystemRegistry().GetCount(), 0);
  KRawScanMgr::SetPluginFolder("");
}

}  // namespace
