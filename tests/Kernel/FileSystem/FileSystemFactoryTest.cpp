/*
 * Runs the reader factory against a table of fake makers, where a reader's tag tells which row
 * made it and the log of destroyed tags tells when it was deleted. Factory handles share one
 * registry, which holds the readers in creation order and counts the handles. A reader goes by a
 * request for it, by clearing the registry, or when the last handle is released. Because the
 * registry outlives a single test, the fixture empties it, swaps in its own table and afterwards
 * puts the engine's table back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/FileSystem/FileSystemCreatorTable.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/support/FakeFileSystem.h"
#include "Kernel/support/LoggingVolume.h"

namespace {

using testsupport::FakeFileSystem;

// Tags: the type id times 10; the second ISO row 55.
IFileSystem* MakeFat() { return new FakeFileSystem(20); }
IFileSystem* MakeDisc() { return new FakeFileSystem(80); }
IFileSystem* MakeIso() { return new FakeFileSystem(50); }
IFileSystem* MakeJoliet() { return new FakeFileSystem(60); }
IFileSystem* MakeUdf() { return new FakeFileSystem(70); }
IFileSystem* MakeDeepScan() { return new FakeFileSystem(40); }
IFileSystem* MakeSecondIso() { return new FakeFileSystem(55); }
IFileSystem* MakeNothing() { return nullptr; }

// Type 5 has two rows, so a reader tagged 50 rather than 55 proves that the first match wins.
// Types 3 and 1 fail in different ways: one maker returns null, the other row has no maker to
// call.
constexpr FileSystemCreator kFakeCreators[] = {
    {2, MakeFat},       {8, MakeDisc},      {5, MakeIso},     {6, MakeJoliet},
    {7, MakeUdf},       {4, MakeDeepScan},  {5, MakeSecondIso}, {3, MakeNothing},
    {1, nullptr},
};

// The cast is unchecked, so pass only readers that came from the fake makers.
int Tag(IFileSystem* reader) { return static_cast<FakeFileSystem*>(reader)->Tag(); }

class FileSystemFactoryTest : public ::testing::Test {
 protected:
  // DestroyAll comes before the log is cleared, so that readers deleted here do not appear in the
  // test's own list of destroyed tags.
  void SetUp() override {
    Registry().DestroyAll();
    Registry().SetCreatorTable(kFakeCreators);
    FakeFileSystem::Destroyed().clear();
    ASSERT_EQ(Registry().GetHandleCount(), 0);
  }
  // Handles made in a test body are gone by now, so both counts must be zero. The lookup is taken
  // out as well, since it would otherwise stay set for the next test.
  void TearDown() override {
    Registry().DestroyAll();
    Registry().SetCreatorTable(GetFileSystemCreatorTable());
    Registry().SetDeviceRecordLookup(nullptr);
    EXPECT_EQ(FakeFileSystem::Live(), 0);
    EXPECT_EQ(Registry().GetHandleCount(), 0);
  }
  static KFileSystemRegistry& Registry() { return EngineObjects::FileSystemRegistry(); }
};

TEST_F(FileSystemFactoryTest, CreatesByTypeIdFromTheFirstRowOfThatType) {
  KFileSystemFactory factory;
  IFileSystem* iso = factory.CreateFileSystem(5);
  IFileSystem* joliet = factory.CreateFileSystem(6);
  ASSERT_NE(iso, nullptr);
  ASSERT_NE(joliet, nullptr);
  EXPECT_EQ(Tag(iso), 50);
  EXPECT_EQ(Tag(joliet), 60);
  EXPECT_EQ(factory.GetFileSystemType(iso), 5);
  EXPECT_EQ(factory.GetFileSystemType(joliet), 6);

  // No row, a row that makes nothing, a row without a maker: null, nothing registered.
  for (int type : {42, 3, 1, 9, -1}) {
    EXPECT_EQ(factory.CreateFileSystem(type), nullptr) << type;
  }
  EXPECT_EQ(factory.GetCount(), 2);

  FakeFileSystem stranger(0);
  // 9 is the answer for a reader the registry does not hold, null included. The stranger lives on
  // the stack, so the refusal to destroy it matters: deleting it would be undefined behaviour.
  EXPECT_EQ(factory.GetFileSystemType(&stranger), 9);
  EXPECT_EQ(factory.GetFileSystemType(nullptr), 9);
  EXPECT_EQ(factory.DestroyFileSystem(&stranger), 0);
  EXPECT_EQ(factory.GetCount(), 2);
  factory.DestroyAll();
}

TEST_F(FileSystemFactoryTest, KeepsReadersInCreationOrder) {
  KFileSystemFactory factory;
  IFileSystem* disc = factory.CreateFileSystem(8);
  IFileSystem* udf = factory.CreateFileSystem(7);
  IFileSystem* fat = factory.CreateFileSystem(2);
  ASSERT_EQ(factory.GetCount(), 3);
  const struct {
    int index;
    IFileSystem* reader;
    // The last two rows ask one past the end and below zero; both give null and type 9 instead of
    // reading outside the list.
    int type;
  } before[] = {{0, disc, 8}, {1, udf, 7}, {2, fat, 2}, {3, nullptr, 9}, {-1, nullptr, 9}};
  for (const auto& c : before) {
    EXPECT_EQ(factory.GetAt(c.index), c.reader) << c.index;
    EXPECT_EQ(factory.GetTypeAt(c.index), c.type) << c.index;
  }

  // Taking out the middle reader closes the gap: fat moves from index 2 to index 1, so an index
  // kept across a removal may name another reader.
  EXPECT_EQ(factory.DestroyFileSystem(udf), 1);
  EXPECT_EQ(FakeFileSystem::Destroyed(), std::vector<int>{70});
  EXPECT_EQ(factory.GetCount(), 2);
  EXPECT_EQ(factory.GetTypeAt(1), 2);
  EXPECT_EQ(factory.GetAt(1), fat);
  // The pointer dangles by now and serves only as a value to look up. It is no longer registered,
  // so the answer is 0 and nothing is deleted twice.
  EXPECT_EQ(factory.DestroyFileSystem(udf), 0);

  factory.DestroyAll();
  // 70 went first on request; the remaining two follow in creation order, 80 and then 20.
  EXPECT_EQ(FakeFileSystem::Destroyed(), (std::vector<int>{70, 80, 20}));
  EXPECT_EQ(factory.GetCount(), 0);
}

TEST_F(FileSystemFactoryTest, TheLastHandleToGoDeletesEveryReader) {
  auto first = std::make_unique<KFileSystemFactory>();
  auto second = std::make_unique<KFileSystemFactory>();
  EXPECT_EQ(Registry().GetHandleCount(), 2);
  first->CreateFileSystem(8);
  second->CreateFileSystem(7);
  first->CreateFileSystem(4);

  first.reset();
  EXPECT_EQ(Registry().GetHandleCount(), 1);
  // Two of these three readers were made through the handle that has just gone, so a reader does
  // not belong to the handle that created it.
  EXPECT_EQ(second->GetCount(), 3);
  EXPECT_TRUE(FakeFileSystem::Destroyed().empty());

  {
    // A copied handle is a handle of its own.
    KFileSystemFactory copy(*second);
    EXPECT_EQ(Registry().GetHandleCount(), 2);
  }
  EXPECT_EQ(second->GetCount(), 3);

  second.reset();
  EXPECT_EQ(Registry().GetHandleCount(), 0);
  EXPECT_EQ(Registry().GetCount(), 0);
  // Tags come in the order of creation across both handles (80, 70, 40), not grouped by handle.
  EXPECT_EQ(FakeFileSystem::Destroyed(), (std::vector<int>{80, 70, 40}));
}

// A reader whose destructor uses a factory handle of its own: when it is the only
// handle, its release empties the registry again while the registry is emptying.
class HandleInDestructor : public FakeFileSystem {
 public:
  using FakeFileSystem::FakeFileSystem;
  ~HandleInDestructor() override {
    KFileSystemFactory factory;
    seenCount = factory.GetCount();
  }
  // Starts at -1 so that a destructor that never ran cannot pass for one that saw 0. Each deletion
  // overwrites it, so it tells what the last one saw.
  static inline int seenCount = -1;
};

IFileSystem* MakeHandleInDestructor() { return new HandleInDestructor(99); }

TEST_F(FileSystemFactoryTest, ReadersThatUseTheFactoryWhileDeletedAreDeletedOnce) {
  // Static, because the registry refers to the rows in place and keeps this table until TearDown
  // sets another.
  static constexpr FileSystemCreator kRows[] = {{8, MakeHandleInDestructor}, {7, MakeUdf}};
  Registry().SetCreatorTable(kRows);
  {
    KFileSystemFactory factory;
    factory.CreateFileSystem(8);
    factory.CreateFileSystem(7);
    factory.CreateFileSystem(8);
  }
  EXPECT_EQ(FakeFileSystem::Destroyed(), (std::vector<int>{99, 70, 99}));
  EXPECT_EQ(HandleInDestructor::seenCount, 0);
  EXPECT_EQ(Registry().GetCount(), 0);

  // With this handle alive, the one made in the reader's destructor is the second, so its release
  // does not empty the registry. The total of 4 is the three readers above plus this one.
  KFileSystemFactory factory;
  IFileSystem* reader = factory.CreateFileSystem(8);
  EXPECT_EQ(factory.DestroyFileSystem(reader), 1);
  EXPECT_EQ(FakeFileSystem::Destroyed().size(), 4u);
}

TEST_F(FileSystemFactoryTest, DestroyingTheEngineObjectsDeletesTheReaders) {
  KFileSystemFactory factory;
  factory.CreateFileSystem(2);
  factory.CreateFileSystem(6);
  EngineObjects::Destroy();
  EXPECT_EQ(FakeFileSystem::Destroyed(), (std::vector<int>{20, 60}));
  EXPECT_EQ(FakeFileSystem::Live(), 0);

  // Used again, the registry is made anew, empty and with the engine's own table.
  // (The handle above was counted by the old registry; this one starts from none.)
  EXPECT_EQ(Registry().GetCount(), 0);
  // Comparing addresses, not contents, shows that the new registry refers to the engine's own
  // rows.
  EXPECT_EQ(Registry().GetCreatorTable().data(), GetFileSystemCreatorTable().data());
  Registry().SetCreatorTable(kFakeCreators);
  Registry().AddHandle();  // the handle still alive above releases on scope exit
}

// The lookup receives only an index, so the test's record reaches it through this global, which is
// set back to null before the record goes out of scope.
const DeviceRecord* g_record = nullptr;
const DeviceRecord* LookupRecord(int index) { return index == 0 ? g_record : nullptr; }

TEST_F(FileSystemFactoryTest, CreateForDeviceFollowsThePartitionTypeOfTheVolumesRecord) {
  testsupport::LoggingVolume volume(100);
  testsupport::LoggingVolume other(100);
  DeviceRecord record;
  record.volume = &volume;
  g_record = &record;
  KFileSystemFactory factory;
  EXPECT_EQ(factory.CreateForDevice(&volume), nullptr);  // no device list to look in
  Registry().SetDeviceRecordLookup(LookupRecord);

  const struct {
    int partitionType;
    int tag;  // 0: no reader
  } cases[] = {{11, 20}, {7, 40}, {-1, 40}, {1, 0}, {6, 0}};
  for (const auto& c : cases) {
    record.partitionType = c.partitionType;
    IFileSystem* reader = factory.CreateForDevice(&volume);
    if (c.tag == 0) {
      EXPECT_EQ(reader, nullptr) << c.partitionType;
    } else {
      ASSERT_NE(reader, nullptr) << c.partitionType;
      EXPECT_EQ(Tag(reader), c.tag) << c.partitionType;
    }
  }
  // 11 gave a reader for the right volume above, so the null results below come from the volume
  // alone.
  record.partitionType = 11;
  EXPECT_EQ(factory.CreateForDevice(&other), nullptr);  // the record names another volume
  EXPECT_EQ(factory.CreateForDevice(nullptr), nullptr);
  // Types 1 and 6 gave no reader for different reasons: 1 maps to type 0, which has no row, and 6
  // maps to type 1, whose row has no maker.
  EXPECT_EQ(KFileSystemFactory::TypeForPartition(1), 0);
  EXPECT_EQ(KFileSystemFactory::TypeForPartition(6), 1);
  g_record = nullptr;
}

// The whole sequence is compared, so a row added, dropped or moved fails here. Types 1 and 3 have
// no row.
TEST(FileSystemCreatorTable, ListsTheReadersInSearchOrder) {
  std::vector<int> types;
  for (const FileSystemCreator& row : GetFileSystemCreatorTable()) types.push_back(row.type);
  EXPECT_EQ(types, (std::vector<int>{2, 8, 5, 6, 7, 4}));
}

}  // namespace
