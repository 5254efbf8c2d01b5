// The disc object's state record: what it writes, that it reads back the same
// result, and that a damaged or crafted record is refused.
#include <gtest/gtest.h>

#include "platform/Win32Error.h"
#include "Kernel/Disc/DiscFakes.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "support/MemoryDataStream.h"

namespace {

using namespace disctest;
using testsupport::MemoryDataStream;

// Writes value at bytes[at] in little-endian order, lowest byte first. The cast to u32 comes
// before the shift, so a negative value goes out as its two's complement: -1 becomes FF FF FF FF.
// The four bytes must already exist, as nothing is appended.
void PutI32(std::vector<u8>* bytes, size_t at, i32 value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<u8>(static_cast<u32>(value) >> (8 * i));
}
i32 GetI32(const std::vector<u8>& bytes, size_t at) {
  return static_cast<i32>(u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 |
                          u32(bytes[at + 3]) << 24);
}

// Bytes of a node table's record: the count, then per node its name length, name
// and 32 + 12 bytes.
size_t TableRecordBytes(const KFileNodeTable& table) {
  // The first 4 bytes are the node count. A node named "abc" then adds 4 + 3 + 44 = 51 bytes, as
  // the name is stored without its terminator. The sum is the offset of the entry count, from
  // which the tests below reach the fields they check or overwrite, so a change to the node record
  // must be repeated here.
  size_t bytes = 4;
  for (int i = 0; i < table.GetCount(); ++i) bytes += 4 + std::strlen(table.GetAt(i)->name) + 44;
  return bytes;
}

class DiscStateTest : public DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    volume.name = "D:";
    volume.tracks = {{0, 300, true}, {450, 17, true}, {617, 1000, false}};
  }
  // Asks the factory for type 8, the disc object, and hands it the volume before any scan or load.
  // Each call raises factory.GetCount() by one, which the tests on refused records rely on.
  KCdDiscFileSystem* NewDisc() {
    auto* disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
    EXPECT_NE(disc, nullptr);
    disc->SetVolume(&volume);
    return disc;
  }
  // A Quick Scan of the mixed disc with ISO9660 and Joliet readers on track 3, saved.
  std::vector<u8> SavedQuickScan(KCdDiscFileSystem** scanned = nullptr) {
    // The scripts live in the shared FakeWorld, so they stay in force for whatever the same test
    // scans or loads after this call.
    FakeWorld::Get().scripts[5].acceptedLists = {3};
    FakeWorld::Get().scripts[6].acceptedLists = {3};
    KCdDiscFileSystem* disc = NewDisc();
    EXPECT_EQ(disc->BuildFileList(-1), 0);
    MemoryDataStream stream;
    EXPECT_EQ(disc->Save(&stream), 1);
    if (scanned) *scanned = disc;
    return stream.Bytes();
  }
  // The object is handed out through loaded before Load runs, so a caller can look at what a
  // refused restore left in it.
  int LoadFrom(std::vector<u8> bytes, KCdDiscFileSystem** loaded = nullptr) {
    KCdDiscFileSystem* disc = NewDisc();
    MemoryDataStream stream(std::move(bytes));
    if (loaded) *loaded = disc;
    return disc->Load(&stream);
  }

  KFileSystemFactory factory;
  TrackVolume volume;
};

TEST_F(DiscStateTest, QuickScanRoundTripGivesTheSameTree) {
  KCdDiscFileSystem* original = nullptr;
  const std::vector<u8> bytes = SavedQuickScan(&original);

  // After the table: two entries, no Full Scan, then each entry's type, track and
  // flag before the reader's own record.
  const size_t at = TableRecordBytes(original->GetNodeTable());
  EXPECT_EQ(GetI32(bytes, at), 2);
  EXPECT_EQ(GetI32(bytes, at + 4), 0);
  EXPECT_EQ(GetI32(bytes, at + 8), 5);
  EXPECT_EQ(GetI32(bytes, at + 12), 2);
  EXPECT_EQ(GetI32(bytes, at + 16), 0x10);
  EXPECT_EQ(bytes[at + 20], 0xFA);  // the fake reader's record begins
  EXPECT_EQ(bytes[at + 21], 5);

  KCdDiscFileSystem* restored = nullptr;
  // The scan that made the record has logged calls too; without this the comparison below would
  // see them before the two loads.
  Log().clear();
  ASSERT_EQ(LoadFrom(bytes, &restored), 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"5 Load", "6 Load"}));
  ASSERT_EQ(restored->GetReaders().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const auto& a = original->GetReaders()[i];
    const auto& b = restored->GetReaders()[i];
    // The restore has to make readers of its own: sharing a pointer with the original would tie
    // two disc objects to one reader.
    EXPECT_NE(a.reader, b.reader);
    EXPECT_EQ(a.typeId, b.typeId);
    EXPECT_EQ(a.trackIndex, b.trackIndex);
    EXPECT_EQ(a.sourceFlag, b.sourceFlag);
    // The volume is not part of the record, so the restored readers must get it from the object
    // that loads them.
    EXPECT_EQ(b.reader->GetVolume(), &volume);
  }
  const KFileNodeTable& table = restored->GetNodeTable();
  ASSERT_EQ(table.GetCount(), original->GetNodeTable().GetCount());
  for (int i = 0; i < table.GetCount(); ++i) {
    // The owner is a pointer and can't come from the stored bytes; it has to name the object that
    // loaded the table, not the one that saved it.
    EXPECT_EQ(table.GetAt(i)->owner, restored);
    EXPECT_STREQ(table.GetAt(i)->name, original->GetNodeTable().GetAt(i)->name);
    EXPECT_EQ(KCdDiscFileSystem::GetTrackKey(table.GetAt(i)),
              KCdDiscFileSystem::GetTrackKey(original->GetNodeTable().GetAt(i)));
  }

  // Saving the restored object gives the same bytes.
  MemoryDataStream again;
  // Comparing whole records also covers stored fields that the checks above don't look at one by
  // one.
  ASSERT_EQ(restored->Save(&again), 1);
  EXPECT_EQ(again.Bytes(), bytes);

  KFileTree before;
  KFileTree after;
  ASSERT_EQ(original->BuildTree(&before), 0);
  ASSERT_EQ(restored->BuildTree(&after), 0);
  EXPECT_EQ(Shape(after.GetRoot(), true), Shape(before.GetRoot(), true));
  EXPECT_NE(ChildNamed(ChildNamed(after.GetRoot(), "Track03"), "6-root"), nullptr);

}

TEST_F(DiscStateTest, FullScanRoundTripKeepsTheFlag) {
  KCdDiscFileSystem* disc = NewDisc();
  ASSERT_EQ(disc->Begin_ScanFS(), 0);
  ASSERT_EQ(disc->End_ScanFS(), 0);
  ASSERT_EQ(disc->BuildFileList(0), 0);
  MemoryDataStream stream;
  ASSERT_EQ(disc->Save(&stream), 1);

  KCdDiscFileSystem* restored = nullptr;
  ASSERT_EQ(LoadFrom(stream.Bytes(), &restored), 1);
  int count = 0;
  ASSERT_EQ(restored->GetFsCount(&count), 1);
  EXPECT_EQ(count, 1);
  // The order of the readers is part of what is restored, so the types are compared as a sequence.
  // A track index of -1 marks a reader that belongs to no single track.
  std::vector<int> types;
  for (const auto& entry : restored->GetReaders()) {
    types.push_back(entry.typeId);
    EXPECT_EQ(entry.trackIndex, -1);
  }
  EXPECT_EQ(types, (std::vector<int>{7, 2, 6, 4}));
}

TEST_F(DiscStateTest, CraftedEntriesAreRefused) {
  KCdDiscFileSystem* original = nullptr;
  const std::vector<u8> good = SavedQuickScan(&original);
  const size_t at = TableRecordBytes(original->GetNodeTable());
  // Offsets 0 and 4 hit the entry count and the Full Scan flag, 8, 12 and 16 the first entry's
  // type, track and source flag. Tracks are stored from zero, so 99 means track 100 and is one too
  // many, while -1 is valid and -2 is not. The count 397 is one more than 4 * 99.
  struct Case {
    const char* what;
    size_t offset;  // from the entry count
    i32 value;
  } cases[] = {
      {"negative count", 0, -1},
      {"huge count", 0, 0x7FFFFFFF},
      {"more entries than 99 tracks carry", 0, 397},
      {"full-scan flag 2", 4, 2},
      {"type without a reader", 8, 3},
      {"a disc object inside a disc object", 8, 8},
      {"type 'none'", 8, 9},
      {"track below -1", 12, -2},
      {"track 100", 12, 99},
      {"source flag of another reader", 16, 0x20},
      {"no source flag", 16, 0},
  };
  // Each case starts again from the good record and changes one field, so a refusal can be put
  // down to that field alone.
  for (const Case& c : cases) {
    std::vector<u8> bytes = good;
    PutI32(&bytes, at + c.offset, c.value);
    // Taken after the scan has made its own objects, so the difference counts what this one load
    // made.
    const int before = factory.GetCount();
    Log().clear();
    EXPECT_EQ(LoadFrom(bytes), 0) << c.what;
    // Nothing was made for the refused entry: only the disc object that loaded.
    EXPECT_EQ(factory.GetCount(), before + 1) << c.what;
    EXPECT_EQ(Log(), std::vector<std::string>{}) << c.what;
  }
}

TEST_F(DiscStateTest, ANestedDiscObjectIsNeverMade) {
  // Even with a factory that can make a disc object, a stored type 8 makes nothing.
  KCdDiscFileSystem* original = nullptr;
  std::vector<u8> bytes = SavedQuickScan(&original);
  const size_t at = TableRecordBytes(original->GetNodeTable());
  // The source flag is cleared along with the type, unlike the crafted case above, which leaves
  // 0x10 in place; the nested object must be refused with either flag.
  PutI32(&bytes, at + 8, 8);
  PutI32(&bytes, at + 16, 0);
  const int before = factory.GetCount();
  KCdDiscFileSystem* loaded = nullptr;
  EXPECT_EQ(LoadFrom(bytes, &loaded), 0);
  EXPECT_EQ(factory.GetCount(), before + 1);
  int discs = 0;
  // The comparison counts as 1 or 0, so discs ends as the number of type 8 objects the factory
  // holds.
  for (int i = 0; i < factory.GetCount(); ++i) discs += factory.GetTypeAt(i) == 8;
  EXPECT_EQ(discs, 2);  // the scanned one and the loading one
  EXPECT_TRUE(loaded->GetReaders().empty());
}

TEST_F(DiscStateTest, EveryShortReadFailsTheRestore) {
  const std::vector<u8> good = SavedQuickScan();
  // Tries every proper prefix, from no bytes at all to one byte short, so the cut falls once
  // inside or before each field of the record.
  for (size_t length = 0; length < good.size(); ++length) {
    const std::vector<u8> cut(good.begin(), good.begin() + static_cast<long>(length));
    ASSERT_EQ(LoadFrom(cut), 0) << "cut at " << length;
    // Readers that could not take their record do not stay behind.
    Registry().DestroyAll();
  }
  // The whole record still loads after all the cuts, so the failures above came from the missing
  // bytes and not from something the loop left behind.
  EXPECT_EQ(LoadFrom(good), 1);
}

TEST_F(DiscStateTest, AReaderThatCannotLoadEndsTheRestore) {
  const std::vector<u8> good = SavedQuickScan();
  FakeWorld::Get().scripts[6].loadFails = true;
  KCdDiscFileSystem* loaded = nullptr;
  Log().clear();
  EXPECT_EQ(LoadFrom(good, &loaded), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"5 Load", "6 Load", "6 destroyed"}));
  // The readers restored before it stay in the list.
  ASSERT_EQ(loaded->GetReaders().size(), 1u);
  EXPECT_EQ(loaded->GetReaders()[0].typeId, 5);

  // Type 6 gets its default script back, without the load failure, so the next refusal can come
  // only from type 5, which the factory can't make now.
  FakeWorld::Get().scripts[6] = {};
  FakeWorld::Get().scripts[5].makeable = false;
  EXPECT_EQ(LoadFrom(good), 0);

  KCdDiscFileSystem* disc = NewDisc();
  EXPECT_EQ(disc->Load(nullptr), 0);
}

TEST_F(DiscStateTest, AFailedWriteFailsTheSave) {
  KCdDiscFileSystem* disc = nullptr;
  const std::vector<u8> good = SavedQuickScan(&disc);
  // The limit stops one byte short of the full record, the largest that must still fail. The same
  // disc object is saved again and again, with a fresh stream each time.
  for (size_t limit = 0; limit < good.size(); ++limit) {
    MemoryDataStream stream;
    stream.SetWriteLimit(limit);
    EXPECT_EQ(disc->Save(&stream), 0) << "limit " << limit;
  }
  EXPECT_EQ(disc->Save(nullptr), 0);
  // This stream has no write limit, so the failure has to travel up from the reader's own Save.
  FakeWorld::Get().scripts[6].saveFails = true;
  MemoryDataStream stream;
  EXPECT_EQ(disc->Save(&stream), 0);
}

TEST_F(DiscStateTest, LoadStartsFromAnEmptyState) {
  const std::vector<u8> good = SavedQuickScan();
  KCdDiscFileSystem* disc = NewDisc();
  // Leaves the object in the middle of a Full Scan, with state that the loaded Quick Scan record
  // has to replace.
  ASSERT_EQ(disc->Begin_ScanFS(), 0);
  MemoryDataStream stream(good);
  ASSERT_EQ(disc->Load(&stream), 1);
  // Starts at 1 so that a call which left the variable alone would not pass for the expected 0.
  int count = 1;
  disc->GetFsCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(disc->GetReaders().size(), 2u);
}

}  // namespace
