/*
 * Checks who owns a Deep Scan reader and what keeps its recognisers alive. The file system
 * registry makes the reader through a creator table and deletes it with the last factory handle,
 * while the reader itself holds a handle on the raw type registry. The recognisers are released
 * when the last of those handles, the reader's or the registration's, goes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "FakeRawFileType.h"
#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/DeepScan/RawFileSystemCreator.h"
#include "Kernel/FileSystem/FileSystemCreatorTable.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "RawTypeRegistration.h"

namespace deepscantest {
namespace {

// The row the engine's table gives type 4.
constexpr FileSystemCreator kDeepScanRow[] = {{kFileSystemDeepScan, CreateRawFileSystem}};

TEST(RawFileSystemFactory, TypeFourMakesADeepScanReaderHoldingARegistryHandle) {
  FakeRawFileType alpha("alp", "Alpha File");
  RawTypeRegistration registration({&alpha});
  KFileSystemRegistry& registry = EngineObjects::FileSystemRegistry();
  // This registry outlives the test, so it is emptied before the one-row table is swapped in, and
  // the engine's own table is put back at the end.
  registry.DestroyAll();
  registry.SetCreatorTable(kDeepScanRow);
  {
    KFileSystemFactory factory;
    IFileSystem* reader = factory.CreateFileSystem(kFileSystemDeepScan);
    ASSERT_NE(dynamic_cast<KRawFileSystem*>(reader), nullptr);
    EXPECT_EQ(factory.GetFileSystemType(reader), kFileSystemDeepScan);
    u32 bytesPerSector = 0;
    EXPECT_EQ(reader->GetSectorSize(&bytesPerSector), 0u);
    EXPECT_EQ(bytesPerSector, 512u);
  }
  // The last factory handle deleted the reader and with it its registry handle; the
  // recogniser stays registered while the test's own handle lives.
  EXPECT_EQ(registry.GetCount(), 0);
  EXPECT_EQ(alpha.releases, 0);
  EXPECT_EQ(registration.Registry().GetTypeCount(), 1);
  registry.SetCreatorTable(GetFileSystemCreatorTable());
}

TEST(RawFileSystemFactory, TheLastReaderToGoReleasesTheRecognisers) {
  FakeRawFileType alpha("alp", "Alpha File");
  auto registration = std::make_unique<RawTypeRegistration>(std::vector<FakeRawFileType*>{&alpha});
  auto reader = std::make_unique<KRawFileSystem>();
  // The registration's handle goes first here, so the reader's alone keeps alpha unreleased.
  registration.reset();
  EXPECT_EQ(alpha.releases, 0);
  reader.reset();
  EXPECT_EQ(alpha.releases, 1);
}

}  // namespace
}  // namespace deepscantest
