/*
 * Tests the registry of raw file type recognisers through real plug-in modules placed in a scratch
 * folder. The first handle loads the plug-ins and registers their types, further handles share
 * that registry, and the last one to go releases the recognisers. Each plug-in's calls are logged,
 * and TakeEvents hands over the log and empties it, so a test can check one phase at a time. The
 * folder has to be filled before the first handle is made, and handles must be gone before the
 * next test loads its own set.
 */
#include "Kernel/RawScan/KRawScanMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Kernel/RawScan/PluginFolder.h"
#include "platform/ProgramPath.h"

namespace {

// The part of a type's record that can be compared by value; the type pointer differs between
// loads and is left out.
struct Registered {
  std::string extension;
  std::string description;
  int id;
  bool operator==(const Registered&) const = default;
};

// Lets a failed comparison print the types readably; gtest finds it because it shares the
// namespace of Registered.
std::ostream& operator<<(std::ostream& out, const Registered& r) {
  return out << "{" << r.extension << ", " << r.description << ", " << r.id << "}";
}

// Also checks that each record is fresh, so it suits a registry whose selections and counts have
// not been changed. The checks are EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::vector<Registered> ListTypes(KRawScanMgr& registry) {
  std::vector<Registered> types;
  for (int i = 0; i < registry.GetTypeCount(); ++i) {
    RawFileTypeInfo info;
    EXPECT_EQ(registry.GetTypeInfo(i, &info), 1);
    EXPECT_EQ(info.selected, 1);
    EXPECT_EQ(info.foundCount, 0);
    EXPECT_NE(info.type, nullptr);
    types.push_back({info.extension, info.description, info.id});
  }
  return types;
}

// Ids follow the order of registration from 4096. The first plug-in's beta refuses to start and
// takes no id, so gamma comes right after alpha with 4097.
const std::vector<Registered> kFirstThenSecond = {
    {"alpha", "Alpha File", 4096},
    {"gamma", "Gamma File", 4097},
    {"delta", "Delta File", 4098},
    {"epsilon", "Epsilon File", 4099},
};

TEST(KRawScanMgr, RegistersTheAcceptedTypesOfEveryPluginInFileNameOrder) {
  // Both cases add the plug-ins in the same order and swap just the file names, so the names must
  // decide. Ids go with the position, not the type: delta is 4098 in one case and 4096 in the
  // other.
  const struct {
    const char* firstName;
    const char* secondName;
    std::vector<Registered> expected;
  } cases[] = {
      {"10-first.api", "20-second.api", kFirstThenSecond},
      {"20-first.api", "10-second.api",
       {{"delta", "Delta File", 4096},
        {"epsilon", "Epsilon File", 4097},
        {"alpha", "Alpha File", 4098},
        {"gamma", "Gamma File", 4099}}},
  };
  for (const auto& c : cases) {
    PluginFolder folder;
    folder.AddPlugin("first", c.firstName);
    folder.AddPlugin("second", c.secondName);
    KRawScanMgr registry;
    EXPECT_EQ(ListTypes(registry), c.expected) << c.firstName;
  }
}

TEST(KRawScanMgr, CallsEachRecogniserInTheOrderOfLoading) {
  PluginFolder folder;
  folder.AddPlugin("first", "a.api");
  {
    KRawScanMgr registry;
    // beta refuses Initiate and is released at once; index 2 cannot be made.
    const std::vector<std::string> expected = {
        "factory given", "create alpha", "initiate alpha", "create beta",    "initiate beta",
        "release beta",  "create gamma", "initiate gamma",
    };
    // Taking the load events here leaves the log to the releases that follow when the handle goes
    // out of scope.
    EXPECT_EQ(folder.TakeEvents(), expected);
  }
  // Beta is missing because it was already released during loading; a second release would show up
  // here.
  const std::vector<std::string> released = {"release alpha", "release gamma"};
  EXPECT_EQ(folder.TakeEvents(), released);
}

TEST(KRawScanMgr, TellsTheDebuggerWhenARecogniserRefusesToStart) {
  PluginFolder folder;
  folder.AddPlugin("first", "a.api");
  // Set before the handle is made, since loading and the refusal happen in its constructor.
  setenv("ORVANE_DEBUG_OUTPUT", "1", 1);
  testing::internal::CaptureStderr();
  { KRawScanMgr registry; }
  const std::string output = testing::internal::GetCapturedStderr();
  unsetenv("ORVANE_DEBUG_OUTPUT");
  // The text is matched up to the bracket and the source file by its name alone, so the test does
  // not depend on a path or line number.
  EXPECT_NE(output.find("Failed to call IRawFileType::Initiate()!\n ("), std::string::npos) << output;
  EXPECT_NE(output.find("RawPluginLoader.cpp,"), std::string::npos) << output;
}

TEST(KRawScanMgr, TheLastHandleReleasesEveryRecogniserOnceInRegistryOrder) {
  PluginFolder folder;
  folder.AddPlugin("first", "1.api");
  folder.AddPlugin("second", "2.api");
  // Held by pointer so that the test can choose the moment the last handle goes.
  auto held = std::make_unique<KRawScanMgr>();
  // Drops the load events, so that the log stays empty below unless the second handle causes
  // something.
  folder.TakeEvents();
  {
    // A further handle neither loads again nor releases anything.
    KRawScanMgr deepScanReader;
    EXPECT_EQ(deepScanReader.GetTypeCount(), 4);
  }
  EXPECT_TRUE(folder.TakeEvents().empty());
  EXPECT_EQ(held->GetTypeCount(), 4);
  held.reset();
  const std::vector<std::string> released = {"release alpha", "release gamma", "release delta", "release epsilon"};
  EXPECT_EQ(folder.TakeEvents(), released);

  // The next first handle loads afresh, ids from 4096 again.
  KRawScanMgr again;
  EXPECT_EQ(ListTypes(again), kFirstThenSecond);
}

TEST(KRawScanMgr, KeepsEveryModuleThatGaveAFactoryAndUnloadsTheRest) {
  PluginFolder folder;
  folder.AddPlugin("first", "a-first.api");
  folder.AddPlugin("no_export", "b-no-export.api");
  folder.AddPlugin("null_factory", "c-null-factory.api");
  folder.AddPlugin("empty", "d-empty.api");
  // Sorted after the modules that give no factory, to show that they do not stop the loading.
  folder.AddPlugin("second", "e-second.api");
  folder.AddFile("f-not-a-library.api", "just text\n");
  // Not matching the pattern: never loaded.
  folder.AddPlugin("first", "g-first.so");
  folder.AddPlugin("first", "h-first.api.bak");
  {
    KRawScanMgr registry;
    // Modules that add no types leave no gap in the ids.
    EXPECT_EQ(ListTypes(registry), kFirstThenSecond);
  }
  // Checked after the handle is gone: a module stays loaded even then, and d-empty.api stays
  // although it registered no type.
  for (const char* name : {"a-first.api", "d-empty.api", "e-second.api"}) EXPECT_TRUE(folder.IsLoaded(name)) << name;
  for (const char* name : {"b-no-export.api", "c-null-factory.api", "g-first.so", "h-first.api.bak"}) {
    EXPECT_FALSE(folder.IsLoaded(name)) << name;
  }
  const std::vector<std::string> events = folder.TakeEvents();
  EXPECT_EQ(std::count(events.begin(), events.end(), "factory null"), 1);
  // The three are first, empty and second. The two files with other endings hold the first
  // plug-in, so loading them would raise the count to 5.
  EXPECT_EQ(std::count(events.begin(), events.end(), "factory given"), 3);
}

TEST(KRawScanMgr, IsEmptyWithoutPlugins) {
  {
    PluginFolder folder;
    folder.AddFile("readme.txt", "nothing to load");
    KRawScanMgr registry;
    EXPECT_EQ(registry.GetTypeCount(), 0);
  }
  {
    PluginFolder folder;
    // Replaces the scratch folder with a path that does not exist, which must give an empty
    // registry just as a folder without plug-ins does.
    KRawScanMgr::SetPluginFolder(folder.PathOf("missing"));
    KRawScanMgr registry;
    EXPECT_EQ(registry.GetTypeCount(), 0);
  }
}

TEST(KRawScanMgr, LoadsFromTheProgramsOwnFolderByDefault) {
  KRawScanMgr::SetPluginFolder("");
  const std::string folder = KRawScanMgr::GetPluginFolder();
  EXPECT_EQ(folder, platform::FolderOfPath(platform::GetProgramPath()));
  // Compares with the path the system itself reports, independently of the platform helper. The
  // slash is added because parent_path drops it.
  EXPECT_EQ(folder, std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/");
  // The test programs' folder holds no plug-ins.
  KRawScanMgr registry;
  EXPECT_EQ(registry.GetTypeCount(), 0);
}

TEST(KRawScanMgr, KeepsSelectionAndCountsPerRecordAndIgnoresBadIndexes) {
  PluginFolder folder;
  folder.AddPlugin("first", "a.api");
  folder.AddPlugin("second", "b.api");
  KRawScanMgr registry;
  ASSERT_EQ(registry.GetTypeCount(), 4);
  registry.SetTypeSelected(1, 0);
  registry.SetFoundCount(2, 17);
  registry.SetFoundCount(3, 5);
  // One below the range, the first index past the four types, and one far beyond.
  for (int bad : {-1, 4, 1000}) {
    registry.SetTypeSelected(bad, 0);
    registry.SetFoundCount(bad, 99);
    RawFileTypeInfo info;
    // A marker value: it must survive the failed call, which shows that the record was not written
    // to.
    info.id = -5;
    EXPECT_EQ(registry.GetTypeInfo(bad, &info), 0) << bad;
    EXPECT_EQ(info.id, -5) << bad;
  }
  // Index 0 is valid, so it is the null pointer alone that makes this call fail.
  EXPECT_EQ(registry.GetTypeInfo(0, nullptr), 0);

  RawFileTypeInfo info;
  // Type 1 alone was deselected, so a bad index that reached some other record would show here or
  // in the counts.
  const int expectedSelected[] = {1, 0, 1, 1};
  const int expectedCounts[] = {0, 0, 17, 5};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(registry.GetTypeInfo(i, &info), 1);
    EXPECT_EQ(info.selected, expectedSelected[i]) << i;
    EXPECT_EQ(info.foundCount, expectedCounts[i]) << i;
  }
  registry.ResetFoundCounts();
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(registry.GetTypeInfo(i, &info), 1);
    EXPECT_EQ(info.foundCount, 0) << i;
  }
  // Another handle sees the same registry.
  KRawScanMgr other;
  ASSERT_EQ(other.GetTypeInfo(1, &info), 1);
  // Still deselected, so resetting the counts left the selection alone.
  EXPECT_EQ(info.selected, 0);
}

// The host's two objects as the engine implements them, seen by a recogniser through
// the boundary alone.
class EngineFoundFileList final : public IRawFoundFileSink {
 public:
  // Copies the record, so the list does not depend on the recogniser keeping its own.
  void AddFoundFile(const RawFoundFile* file) noexcept override { files.push_back(*file); }
  std::vector<RawFoundFile> files;
};

class EngineVolume final : public IRawScanVolume {
 public:
  int32_t ReadSectors(uint64_t firstSector, void* buffer, uint32_t count) noexcept override {
    reads.push_back(firstSector);
    // Fills the buffer with the low byte of the first sector's number, so what a recogniser read
    // can be told from its result: sector 1016 gives 248.
    std::memset(buffer, static_cast<int>(firstSector & 0xFF), count * size_t{kRawVolumeSectorBytes});
    return 0;
  }
  std::vector<uint64_t> reads;
};

TEST(KRawScanMgr, ARegisteredRecogniserReportsThroughTheHostsObjects) {
  PluginFolder folder;
  folder.AddPlugin("second", "b.api");
  KRawScanMgr registry;
  RawFileTypeInfo info;
  ASSERT_EQ(registry.GetTypeInfo(0, &info), 1);
  std::vector<uint8_t> data(16 * 2048);
  EngineVolume volume;
  EngineFoundFileList list;
  // The block covers sectors 1000 to 1015 with 2048 bytes each, so sector 1016 is the first one
  // the recogniser has to fetch through the volume.
  const RawScanBlock block = {1000, data.data(), 16, 2048, &volume};
  info.type->ScanThisFileType(&block, &list);
  EXPECT_EQ(volume.reads, std::vector<uint64_t>{1016});
  ASSERT_EQ(list.files.size(), 2u);
  EXPECT_EQ(list.files[0].startSector, 1000u);
  EXPECT_EQ(list.files[0].size, 16 * 2048);
  // The engine's record of a kinded result is its leading part.
  EXPECT_EQ(list.files[1].startSector, 1016u);
  // The size is 248, the byte the volume filled in, which proves that the data read reached the
  // recogniser.
  EXPECT_EQ(list.files[1].size, 1016 & 0xFF);
}

}  // namespace
