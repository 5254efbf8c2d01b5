// Full Scan through the disc object over fake readers: the readers it makes, the
// chunks it hands on, the listing after the pass and where each tree is grafted.
#include <gtest/gtest.h>

#include "platform/Win32Error.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/Disc/DiscFakes.h"
#include "Kernel/support/SpyProgress.h"

namespace {

using namespace disctest;

// Takes the disc object through the calls of a Full Scan: Begin_ScanFS makes the readers, RunPass
// feeds them chunks, End_ScanFS closes the pass, then BuildFileList(0) and BuildTree give the
// joined tree. The fake readers write each step to the log in FakeWorld, and the tests compare
// that log line by line, so the order of calls counts. Scripts must be set before the step that
// reads them: makeable before Begin_ScanFS, acceptedLists and listsEntries before the listing. The
// disc pointer is borrowed; TearDown empties the registry while the volume still exists.
class DiscFullScanTest : public DiscTest {
 protected:
  void SetUp() override {
    // The base installs the fake creator table, so it must run before type 8 is created: the disc
    // object then finds only fake readers.
    DiscTest::SetUp();
    volume.name = "D:";
    volume.tracks = {{0, 20, true}, {170, 1000, false}};
    disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
    ASSERT_NE(disc, nullptr);
    disc->SetVolume(&volume);
  }
  // The sector pass as the scanning dialog runs it: chunks of 16 sectors.
  void RunPass(u64 sectors, ScanStats* stats) {
    // Room for one full chunk; the last may be shorter, as 40 sectors go out as 16, 16 and 8.
    std::vector<u8> chunk(16 * 2048);
    const kernel::SectorPassOutcome outcome = kernel::RunSectorPass(&volume, {disc}, sectors, 16, chunk.data(), nullptr);
    EXPECT_EQ(outcome.chunksSkipped, 0u);
    *stats = outcome.stats;
  }
  static std::vector<int> Types(const KCdDiscFileSystem& d) {
    std::vector<int> types;
    for (const auto& entry : d.GetReaders()) types.push_back(entry.typeId);
    return types;
  }

  KFileSystemFactory factory;
  TrackVolume volume;
  KCdDiscFileSystem* disc = nullptr;
};

// Type 5 has a row in the fake table too, yet a Full Scan does not make it.
TEST_F(DiscFullScanTest, BeginMakesUdfFatJolietAndDeepScanInOrder) {
  int count = -1;
  ASSERT_EQ(disc->GetFsCount(&count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(disc->GetFsCount(nullptr), 0);

  ASSERT_EQ(disc->Begin_ScanFS(), 0);
  EXPECT_EQ(Types(*disc), (std::vector<int>{7, 2, 6, 4}));
  EXPECT_EQ(Log(), (std::vector<std::string>{"7 Begin_ScanFS", "2 Begin_ScanFS", "6 Begin_ScanFS",
                                             "4 Begin_ScanFS"}));
  for (const auto& entry : disc->GetReaders()) {
    // These readers work on the whole volume, so they belong to no track.
    EXPECT_EQ(entry.trackIndex, -1);
    EXPECT_EQ(entry.reader->GetVolume(), &volume);
    EXPECT_EQ(entry.reader->GetProgress(), GetNullProgress());
  }
  EXPECT_EQ(disc->GetReaders()[0].sourceFlag, 0x40);
  EXPECT_EQ(disc->GetReaders()[1].sourceFlag, 0x80);
  EXPECT_EQ(disc->GetReaders()[2].sourceFlag, 0x20);
  EXPECT_EQ(disc->GetReaders()[3].sourceFlag, 0x04);
  ASSERT_EQ(disc->GetFsCount(&count), 1);
  EXPECT_EQ(count, 1);

  // A second start empties the list; the old readers stay in the registry.
  FakeWorld::Get().scripts[2].makeable = false;
  FakeWorld::Get().scripts[4].makeable = false;
  ASSERT_EQ(disc->Begin_ScanFS(), 0);
  EXPECT_EQ(Types(*disc), (std::vector<int>{7, 6}));
  // The disc object, four readers of the first start and two of the second: 7 in all.
  EXPECT_EQ(factory.GetCount(), 1 + 4 + 2);
}

TEST_F(DiscFullScanTest, ChunksGoToEveryReaderInOrder) {
  ASSERT_EQ(disc->Begin_ScanFS(), 0);
  Log().clear();
  ScanStats stats;
  RunPass(40, &stats);
  const std::string chunks[] = {"0+16 byte " + std::to_string(TrackVolume::RawByte(0, 0)),
                                "16+16 byte " + std::to_string(TrackVolume::RawByte(16, 0)),
                                "32+8 byte " + std::to_string(TrackVolume::RawByte(32, 0))};
  std::vector<std::string> expected;
  for (const std::string& chunk : chunks) {
    // One chunk reaches all four readers before the next chunk is handed out.
    for (int type : {7, 2, 6, 4}) expected.push_back(std::to_string(type) + " ScanSectors " + chunk);
  }
  EXPECT_EQ(Log(), expected);
  for (int type : {7, 2, 6, 4}) EXPECT_EQ(stats.counts[type], 3u) << type;

  Log().clear();
  testsupport::SpyProgress spy;
  spy.cancelAtCall = 1;
  disc->SetProgress(&spy);
  ASSERT_EQ(disc->End_ScanFS(), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"7 End_ScanFS", "2 End_ScanFS", "6 End_ScanFS",
                                             "4 End_ScanFS"}));
  EXPECT_EQ(spy.values, std::vector<u64>(4, 0));
  // Four entries from Begin_ScanFS and four from End_ScanFS; clearing the log does not clear
  // cancelSeen.
  EXPECT_EQ(FakeWorld::Get().cancelSeen, std::vector<int>(8, 0));
  EXPECT_TRUE(spy.calls.empty());
}

TEST_F(DiscFullScanTest, ReadersThatFoundSomethingHangUnderTheRoot) {
  auto& scripts = FakeWorld::Get().scripts;
  scripts[7] = {.acceptedLists = {0}, .fsCount = 1};
  // This reader is still asked for its listing and answers 1627, which must not fail the disc
  // object's own listing.
  scripts[2] = {.acceptedLists = {}, .fsCount = 0};  // found nothing: its tree is empty
  scripts[6] = {.acceptedLists = {0}, .fsCount = 1};
  // Accepts, but lists only its root and "Lost Files", so it too must be absent from the tree.
  scripts[4] = {.acceptedLists = {0}, .listsEntries = false, .fsCount = 1};
  ASSERT_EQ(disc->Begin_ScanFS(), 0);
  ScanStats stats;
  RunPass(64, &stats);
  ASSERT_EQ(disc->End_ScanFS(), 0);

  Log().clear();
  testsupport::SpyProgress spy;
  disc->SetProgress(&spy);
  ASSERT_EQ(disc->BuildFileList(0), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"7 BuildFileList 0", "2 BuildFileList 0",
                                             "6 BuildFileList 0", "4 BuildFileList 0"}));
  // Only the root records; no track is listed after a Full Scan.
  ASSERT_EQ(disc->GetNodeTable().GetCount(), 3);
  EXPECT_EQ(std::string(disc->GetNodeTable().GetAt(2)->name), "Audio Tracks");
  EXPECT_EQ(spy.calls.back(), "finish");

  KFileTree tree;
  ASSERT_EQ(disc->BuildTree(&tree), 0);
  // A grafted root shows its reader's source flag in the status: 0x01 with 0x40 gives 41 for type
  // 7, and 0x01 with 0x20 gives 21 for type 6.
  EXPECT_EQ(Shape(tree.GetRoot(), true),
            "(D:) Fake Drive/1/10{"
            "6-root/21/1010{6-dir-0/1/10{6-file-0/1/0}};"
            "7-root/41/1010{7-dir-0/1/10{7-file-0/1/0}}}");
}

TEST_F(DiscFullScanTest, ListingAgainStartsFromAnEmptyTable) {
  ASSERT_EQ(disc->Begin_ScanFS(), 0);
  ASSERT_EQ(disc->End_ScanFS(), 0);
  ASSERT_EQ(disc->BuildFileList(0), 0);
  ASSERT_EQ(disc->BuildFileList(0), 0);
  EXPECT_EQ(disc->GetNodeTable().GetCount(), 3);
  disc->SetVolume(nullptr);
  EXPECT_EQ(disc->BuildFileList(0), 17);
}

}  // namespace
