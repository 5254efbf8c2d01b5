// Quick Scan of the disc object over fake readers: the records it makes for the
// tracks, the readers it mounts on data tracks, the relay they report through, and
// the joined tree.
#include <gtest/gtest.h>

#include <memory>

#include "platform/Win32Error.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/Disc/DiscFakes.h"
#include "Kernel/support/SpyProgress.h"

namespace {

using namespace disctest;

// Lists a disc with BuildFileList(-1) and checks the outcome at three levels: the records in the
// disc object's own table, the readers left mounted, and the tree BuildTree joins from both.
// RecordView and Records flatten the table so that a whole listing is compared in one step, order
// included. The tests describe a disc through volume.tracks and script the fake readers before the
// listing, since a reader that refuses a track is destroyed during that call. Track keys count
// from 0, while the index passed to a reader counts from 1.
struct RecordView {
  std::string name;
  u32 id;
  u32 parentId;
  u16 flags;
  u16 status;
  u16 attributes;
  i64 size;
  i32 trackKey;
  bool operator==(const RecordView&) const = default;
};

// GoogleTest finds this through argument-dependent lookup and prints the fields when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const RecordView& r) {
  return out << r.name << " id " << r.id << " parent " << r.parentId << " flags " << r.flags
             << " status " << r.status << " attr " << r.attributes << " size " << r.size
             << " key " << r.trackKey;
}

std::vector<RecordView> Records(const KCdDiscFileSystem& disc) {
  std::vector<RecordView> records;
  const KFileNodeTable& table = disc.GetNodeTable();
  for (int i = 0; i < table.GetCount(); ++i) {
    const FileNode* n = table.GetAt(i);
    records.push_back({n->name, n->id, n->parentId, n->flags, n->status, n->attributes, n->size,
                       KCdDiscFileSystem::GetTrackKey(n)});
  }
  return records;
}

// The records every listing with a volume starts with. Their key is -1 because they stand for no
// track; the title depends on the volume name "D:" set by the fixture.
const std::vector<RecordView> kRootRecords = {
    {"(D:) Fake Drive", 0, 0, 0x85, 0x01, 0x10, 0, -1},
    {"Lost Files", 1, 0, 0x85, 0x08, 0x10, 0, -1},
    {"Audio Tracks", 10, 0, 0x85, 0x01, 0x2010, 0, -1},
};

class DiscQuickScanTest : public DiscTest {
 protected:
  void SetUp() override {
    DiscTest::SetUp();
    volume.name = "D:";
    // Row 8 of the fake table makes a KCdDiscFileSystem, which is what makes the static_cast
    // valid. The registry destroys the object in TearDown.
    disc = static_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
    ASSERT_NE(disc, nullptr);
    disc->SetVolume(&volume);
  }
  // Two audio tracks of 300 and 17 sectors, then a data track.
  void MixedDisc() {
    volume.tracks = {{0, 300, true}, {450, 17, true}, {617, 1000, false}};
  }

  KFileSystemFactory factory;
  TrackVolume volume;
  KCdDiscFileSystem* disc = nullptr;
};

TEST_F(DiscQuickScanTest, MixedDiscGivesAudioFolderAndReadersUnderTheirTrack) {
  MixedDisc();
  FakeWorld::Get().scripts[5].acceptedLists = {3};
  FakeWorld::Get().scripts[6].acceptedLists = {3};
  // UDF and FAT refuse the track and are destroyed at once.
  ASSERT_EQ(disc->BuildFileList(-1), 0);

  // The data track has index 2, so readers are asked for list 3. They are tried in the order 7, 2,
  // 5, 6, and a refusing one is gone before the next is asked.
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "7 BuildFileList 3", "7 destroyed", "2 BuildFileList 3", "2 destroyed",
                       "5 BuildFileList 3", "6 BuildFileList 3"}));
  std::vector<RecordView> expected = kRootRecords;
  // The id is 20 plus the track index, the name uses the index plus 1, and the size counts raw
  // sectors: 300 * 2352 = 705600 bytes. Parent 10 is "Audio Tracks".
  expected.push_back({"AudioTrack01.cda", 20, 10, 0x87, 0x01, 0x4000, 300 * 2352, 0});
  expected.push_back({"AudioTrack02.cda", 21, 10, 0x87, 0x01, 0x4000, 17 * 2352, 1});
  expected.push_back({"Track03", 22, 0, 0x85, 0x01, 0x1010, 0, 2});
  EXPECT_EQ(Records(*disc), expected);

  const auto& readers = disc->GetReaders();
  ASSERT_EQ(readers.size(), 2u);
  EXPECT_EQ(readers[0].typeId, 5);
  EXPECT_EQ(readers[0].trackIndex, 2);
  EXPECT_EQ(readers[0].sourceFlag, 0x10);
  EXPECT_EQ(readers[1].typeId, 6);
  EXPECT_EQ(readers[1].trackIndex, 2);
  EXPECT_EQ(readers[1].sourceFlag, 0x20);
  EXPECT_EQ(factory.GetCount(), 3);  // the disc object and its two readers
  for (const auto& entry : readers) {
    EXPECT_EQ(entry.reader->GetVolume(), &volume);
    EXPECT_EQ(entry.reader->GetProgress(), GetNullProgress()) << "sink left set";
  }

  KFileTree tree;
  ASSERT_EQ(disc->BuildTree(&tree), 0);
  // Each reader's root carries its source flag in the status: 0x01 with 0x10 shows as 11, with
  // 0x20 as 21.
  EXPECT_EQ(Shape(tree.GetRoot(), true),
            "(D:) Fake Drive/1/10{"
            "Audio Tracks/1/2010{AudioTrack01.cda/1/4000;AudioTrack02.cda/1/4000};"
            "Track03/1/1010{"
            "5-root/11/1010{5-dir-3/1/10{5-file-3/1/0}};"
            "6-root/21/1010{6-dir-3/1/10{6-file-3/1/0}}}}");
  // The table has a "Lost Files" record, but with nothing in it the folder is left out of the
  // tree.
  EXPECT_EQ(ChildNamed(tree.GetRoot(), "Lost Files"), nullptr);
  u64 bytes = 0;
  int files = 0;
  tree.CountFiles(&bytes, &files);
  // Two audio tracks and one 10-byte file from each of the two readers, hence 745584 + 20 bytes.
  EXPECT_EQ(files, 4);
  EXPECT_EQ(bytes, u64{317} * 2352 + 20);
}

TEST_F(DiscQuickScanTest, EachDataTrackCarriesItsOwnReaders) {
  volume.tracks = {{0, 100, false}, {250, 20, true}, {420, 100, false}};
  // These are list indexes, so 1 and 3 mean the tracks with keys 0 and 2. Type 5 is mounted twice,
  // as a separate reader for each track.
  FakeWorld::Get().scripts[5].acceptedLists = {1, 3};
  FakeWorld::Get().scripts[7].acceptedLists = {3};
  ASSERT_EQ(disc->BuildFileList(-1), 0);
  ASSERT_EQ(disc->GetReaders().size(), 3u);

  KFileTree tree;
  ASSERT_EQ(disc->BuildTree(&tree), 0);
  const TreeNode* root = tree.GetRoot();
  EXPECT_EQ(Shape(ChildNamed(root, "Track01")), "Track01{5-root{5-dir-1{5-file-1}}}");
  EXPECT_EQ(Shape(ChildNamed(root, "Track03")),
            "Track03{5-root{5-dir-3{5-file-3}};7-root{7-dir-3{7-file-3}}}");
  // Numbering runs over all tracks, not just audio ones: the only audio track here is still number
  // 02.
  EXPECT_EQ(Shape(ChildNamed(root, "Audio Tracks")), "Audio Tracks{AudioTrack02.cda}");

  // The track folders are found by their key; the search never enters a reader's tree.
  EXPECT_EQ(disc->FindNodeByKey(&tree, tree.GetRoot(), 2), ChildNamed(root, "Track03"));
  EXPECT_EQ(disc->FindNodeByKey(&tree, tree.GetRoot(), 1),
            ChildNamed(ChildNamed(root, "Audio Tracks"), "AudioTrack02.cda"));
  // The disc has keys 0 to 2 only; an unknown key gives null, as does a null starting node below.
  EXPECT_EQ(disc->FindNodeByKey(&tree, tree.GetRoot(), 5), nullptr);
  EXPECT_EQ(disc->FindNodeByKey(&tree, nullptr, 2), nullptr);
}

TEST_F(DiscQuickScanTest, ReadersReportThroughTheRelayAndNeverSeeACancel) {
  MixedDisc();
  AcceptEverywhere({3});
  testsupport::SpyProgress spy;
  spy.cancelAtCall = 1;  // the caller's window asks to stop at every chance
  disc->SetProgress(&spy);
  ASSERT_EQ(disc->BuildFileList(-1), 0);

  EXPECT_EQ(disc->GetReaders().size(), 4u);
  // The readers' own phases, maximums, starts and finishes never reach the caller;
  // each value they report arrives as 0.
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"phase 2", "max 1", "start", "finish"}));
  EXPECT_EQ(spy.values, std::vector<u64>(4, 0));
  EXPECT_EQ(FakeWorld::Get().cancelSeen, std::vector<int>(4, 0));
  // The relay answers the readers itself: the caller's sink is not even asked, so its cancel at
  // the first check has no chance to show.
  EXPECT_EQ(spy.cancelChecks, 0);
}

TEST_F(DiscQuickScanTest, EmptyTrackFoldersStayInTheTableButLeaveTheTree) {
  // Track 2's information cannot be had; no reader takes track 1 or 3; FAT and Deep
  // Scan readers cannot be made at all and are passed over.
  volume.tracks = {{0, 100, false}, {150, 20, true}, {300, 100, false}};
  // The set holds indexes from 0, so 1 is the second track. It gets no record, and the third keeps
  // id 22 and key 2 instead of moving up.
  volume.unknownTracks = {1};
  FakeWorld::Get().scripts[2].makeable = false;
  FakeWorld::Get().scripts[4].makeable = false;
  ASSERT_EQ(disc->BuildFileList(-1), 0);

  EXPECT_EQ(LogOf("2 "), std::vector<std::string>{});
  // Type 7 was asked once for each data track and refused both.
  EXPECT_EQ(LogOf("7 BuildFileList").size(), 2u);
  EXPECT_TRUE(disc->GetReaders().empty());
  // Only the disc object is left; refused readers leave the registry as well.
  EXPECT_EQ(factory.GetCount(), 1);
  std::vector<RecordView> expected = kRootRecords;
  expected.push_back({"Track01", 20, 0, 0x85, 0x01, 0x1010, 0, 0});
  expected.push_back({"Track03", 22, 0, 0x85, 0x01, 0x1010, 0, 2});
  EXPECT_EQ(Records(*disc), expected);

  KFileTree tree;
  ASSERT_EQ(disc->BuildTree(&tree), 0);
  EXPECT_EQ(Shape(tree.GetRoot()), "(D:) Fake Drive");
}

TEST_F(DiscQuickScanTest, NoTrackCountListsOnlyTheRootRecords) {
  for (int count : {0, -3}) {
    // One track is present, so an empty listing shows that the reported count decides. The second
    // round also shows that listing again replaces the old records.
    volume.tracks = {{0, 10, true}};
    volume.trackCount = count;
    ASSERT_EQ(disc->BuildFileList(-1), 0);
    EXPECT_EQ(Records(*disc), kRootRecords) << count;
    KFileTree tree;
    EXPECT_EQ(disc->BuildTree(&tree), 0);
    EXPECT_EQ(Shape(tree.GetRoot()), "(D:) Fake Drive");
  }
  EXPECT_TRUE(Log().empty());
}

TEST_F(DiscQuickScanTest, AVolumeClaimingMoreThan99TracksIsListedTo99) {
  for (int i = 0; i < 120; ++i) volume.tracks.push_back({i * 10, 10, true});
  ASSERT_EQ(disc->BuildFileList(-1), 0);
  const auto records = Records(*disc);
  ASSERT_EQ(records.size(), 3u + 99u);
  EXPECT_EQ(records.back().name, "AudioTrack99.cda");
  // Keys count from 0, so track 99 has key 98.
  EXPECT_EQ(records.back().trackKey, 98);
}

TEST_F(DiscQuickScanTest, WithoutAVolumeNothingIsListed) {
  disc->SetVolume(nullptr);
  EXPECT_EQ(disc->BuildFileList(-1), 17);
  EXPECT_EQ(disc->BuildFileList(0), 17);
  EXPECT_EQ(disc->GetNodeTable().GetCount(), 0);
  KFileTree tree;
  // With no records there is no root to build from: the call fails with 87 and the tree stays
  // empty.
  EXPECT_EQ(disc->BuildTree(&tree), 87);
  EXPECT_EQ(tree.GetRoot(), nullptr);
  EXPECT_EQ(disc->OpenFile(nullptr), nullptr);
  int count = -1;
  EXPECT_EQ(disc->GetFsCount(&count), 1);
  EXPECT_EQ(count, 0);
}

TEST_F(DiscQuickScanTest, DriveTitleFromNameAndDescription) {
  const std::string longText(400, 'x');
  const std::string tooLong(600, 'y');
  // "é" is two bytes; the cut at 519 bytes must not split it.
  const std::string accented = "(D:) " + std::string(513, 'z') + "\xC3\xA9" + "tail";
  // The accented title is 5 + 513 = 518 bytes before the two-byte letter, so a cut at 519 would
  // keep half of it; the whole letter is dropped and 518 bytes remain. The description is passed
  // without its first 5 bytes because MakeDriveTitle adds "(D:) " itself.
  struct Case {
    std::string name, description, title;
  } cases[] = {
      {"D:", "Fake Drive", "(D:) Fake Drive"},
      {"", "Fake Drive", "Fake Drive"},
      {"", "", "My Drive"},
      {"E:", "", "(E:) "},
      {"D:", longText, "(D:) " + longText},
      {"", tooLong, tooLong.substr(0, 519)},
      {"D:", accented.substr(5), "(D:) " + std::string(513, 'z')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KCdDiscFileSystem::MakeDriveTitle(c.name, c.description), c.title) << c.description;
  }
  // The root record carries the title whole, past any 260-byte buffer.
  volume.description = longText;
  ASSERT_EQ(disc->BuildFileList(-1), 0);
  EXPECT_EQ(std::string(disc->GetNodeTable().GetAt(0)->name), "(D:) " + longText);
}

TEST_F(DiscQuickScanTest, TheEngineTableMakesTheDiscObject) {
  // Replaces the fakes with the engine's own rows for this test; TearDown sets the same table
  // again.
  Registry().SetCreatorTable(GetFileSystemCreatorTable());
  IFileSystem* made = factory.CreateFileSystem(8);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(dynamic_cast<KCdDiscFileSystem*>(made), nullptr);
  EXPECT_EQ(factory.GetFileSystemType(made), 8);
  EXPECT_EQ(factory.DestroyFileSystem(made), 1);
}

// Built on DiscTest because the other fixture holds a KFileSystemFactory, whose handle would keep
// the handle count from being 0.
TEST_F(DiscTest, ReadersLiveAsLongAsTheDiscObjectWithoutAnyOtherHandle) {
  // No factory handle exists but the disc object's own: the readers it makes must
  // not go while it uses them, and go with it.
  ASSERT_EQ(Registry().GetHandleCount(), 0);
  auto disc = std::make_unique<KCdDiscFileSystem>();
  TrackVolume volume;
  volume.tracks = {{0, 100, false}};
  FakeWorld::Get().scripts[5].acceptedLists = {1};
  disc->SetVolume(&volume);
  ASSERT_EQ(disc->BuildFileList(-1), 0);
  ASSERT_EQ(disc->GetReaders().size(), 1u);
  // The types that refused the track are already destroyed; only the mounted type 5 reader lives.
  EXPECT_EQ(FakeWorld::Get().live, 1);
  {
    // The tree's nodes point to file records, so the block ends the tree before the disc object
    // and its reader go.
    KFileTree tree;
    ASSERT_EQ(disc->BuildTree(&tree), 0);
    EXPECT_EQ(Shape(ChildNamed(tree.GetRoot(), "Track01")), "Track01{5-root{5-dir-1{5-file-1}}}");
  }
  // Done by hand, while the volume declared after disc still exists, so that the counts below can
  // be checked.
  disc.reset();
  EXPECT_EQ(FakeWorld::Get().live, 0);
  EXPECT_EQ(Registry().GetHandleCount(), 0);
}

}  // namespace
