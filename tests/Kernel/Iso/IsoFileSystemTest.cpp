// The ISO reader through IFileSystem, as the disc object drives it: made by the
// factory, listing a track or running a Full Scan over an image made by a real tool,
// building its tree, writing every file out through the safe destination names and
// comparing it byte for byte with its source, and saving and loading its state.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "Kernel/Engine/EngineObjects.h"
#include "platform/Win32Error.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemCreatorTable.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Iso/IsoDirectorySieve.h"
#include "Kernel/Iso/IsoFileSystem.h"
#include "Kernel/Iso/IsoRegister.h"
#include "Kernel/Iso/IsoTestImages.h"
#include "Kernel/support/SpyProgress.h"
#include "Kernel/Stream/IFileStream.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace isotest;
using testsupport::ScratchDir;
using testsupport::TestImageVolume;

// The two rows the engine's creator table gives types 5 and 6.
constexpr FileSystemCreator kIsoCreators[] = {
    {kFileSystemIso9660, CreateIso9660FileSystem},
    {kFileSystemJoliet, CreateJolietFileSystem},
};

// Writes every file of the tree below start into folder, making a folder for each
// folder node; names go through the shared safe-name helper, as the save dialog does.
void RecoverBelow(const TreeNode* start, const fs::path& folder, std::vector<std::string>* failures) {
  // Walks one level of siblings and recurses for each folder, so a file lands at the same relative
  // path it has in the tree. Nothing is asserted here: failures are gathered as the walk goes on,
  // and RecoverTree checks the whole list at the end.
  for (const TreeNode* child = KFileTree::FirstChild(start); child; child = KFileTree::NextSibling(child)) {
    FileNode* node = child->node;
    // Both folders and files take their destination from the cleaned name, so the recursion below
    // continues from the cleaned folder path and not from the raw node name.
    std::string path = BuildDestinationPath(folder.string(), node->name);
    if (node->IsDirectory()) {
      // A folder without files is still made on disk, but ReadFolder lists regular files and so
      // does not report it. Empty folders therefore cannot make a comparison fail.
      fs::create_directories(path);
      RecoverBelow(child, path, failures);
      continue;
    }
    // Recovery goes through the node's own owner, not through a reader passed in. This is why a
    // loaded state must give its nodes the new reader as owner.
    const int result = node->owner->RecoverFile(node, &path);
    if (result != 0) failures->push_back(path + ": " + std::to_string(result));
  }
}

// Keys are paths relative to the folder, with forward slashes on every platform, such as
// "DEEP/A/B/C/D/E/LEAF.TXT". That is the form the tests use to look up and erase entries of the
// source map.
FileMap ReadFolder(const fs::path& folder) {
  FileMap files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = testsupport::ReadWholeFile(entry.path());
  }
  return files;
}

// The source without its zero-length files, which no tree shows.
FileMap WithoutEmptyFiles(FileMap files) {
  // The map is taken by value, so the caller's source keeps its empty files and can be used again.
  std::erase_if(files, [](const auto& item) { return item.second.empty(); });
  return files;
}

// Runs a Full Scan as the scanning dialog does: chunks of 16 sectors.
void FullScan(IFileSystem* reader, TestImageVolume& volume, ScanStats* stats) {
  // The scan drives the reader chunk by chunk, and a skipped chunk means part of the medium was
  // not seen. Requiring zero skips keeps a read problem from showing up later as a puzzling
  // missing file.
  const kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(&volume, {reader}, nullptr, 16);
  EXPECT_EQ(outcome.chunksSkipped, 0u);
  if (stats) *stats = outcome.stats;
}

// Fixture shared by the tests below. The registry is reached through a static function and
// outlasts any one test, so SetUp empties it and installs the two ISO creators, and TearDown
// empties it again and puts the engine's table back. A test normally calls MakeImageOf, then
// Reader, then a listing or Full Scan, and only then RecoverTree, because each step needs the
// result of the one before.
class IsoFileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Registry().DestroyAll();
    Registry().SetCreatorTable(kIsoCreators);
  }
  void TearDown() override {
    // Tree entries point at file nodes, which refer back to their readers, so the tree is cleared
    // before the registry is emptied.
    tree.Clear();
    Registry().DestroyAll();
    // Without this, later tests in the same process would find a table holding just the two ISO
    // types.
    Registry().SetCreatorTable(GetFileSystemCreatorTable());
  }
  static KFileSystemRegistry& Registry() { return EngineObjects::FileSystemRegistry(); }

  // Writes the source files, packs them into the image and opens it in the shared volume. The
  // returned map is the reference for every later comparison. The checks are EXPECT because
  // gtest's ASSERT macros cannot be used in a function that returns a value.
  FileMap MakeImageOf(const std::string& kind, TreeNames names) {
    FileMap files = WriteTree(scratch / "src", names);
    EXPECT_TRUE(MakeImage(kind, scratch / "src", image));
    EXPECT_TRUE(volume.OpenImage(image));
    return files;
  }

  // Each call asks the factory for another reader and attaches it to the one shared volume, so a
  // test can hold several readers of the same image, such as a Quick Scan and a Full Scan one.
  // Tests do not delete the pointer.
  IFileSystem* Reader(int type) {
    IFileSystem* reader = factory.CreateFileSystem(type);
    EXPECT_NE(reader, nullptr);
    if (reader) reader->SetVolume(&volume);
    return reader;
  }

  // Builds the reader's tree and writes everything below the node at path (names
  // from the root down, the root itself left out) into a fresh folder.
  FileMap RecoverTree(IFileSystem* reader, const std::vector<std::string>& path = {}) {
    // The tree member is reused by every call and stays filled afterwards, so TopNames can be
    // asked about the reader recovered last.
    tree.Clear();
    EXPECT_EQ(reader->BuildTree(&tree), 0);
    const TreeNode* start = tree.GetRoot();
    // Descends one level per name: {"$Root1"} starts below that node, while an empty path starts
    // at the root itself.
    for (const std::string& name : path) {
      const TreeNode* next = nullptr;
      for (const TreeNode* c = KFileTree::FirstChild(start); c; c = KFileTree::NextSibling(c)) {
        if (name == c->node->name) next = c;
      }
      EXPECT_NE(next, nullptr) << name;
      // The empty map lets the caller's comparison run on without a null start node.
      if (!next) return {};
      start = next;
    }
    // The counter gives out1, out2 and so on. A fresh folder is needed because RecoverFile refuses
    // an existing destination, and files left from an earlier call would also blur the comparison.
    const fs::path out = scratch / ("out" + std::to_string(++outputs));
    fs::create_directories(out);
    std::vector<std::string> failures;
    RecoverBelow(start, out, &failures);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    return ReadFolder(out);
  }

  // Names of the children of the tree's root.
  std::set<std::string> TopNames() {
    // Reads the tree as it stands, so BuildTree or RecoverTree must have run first. Being a set,
    // the result says nothing about the order of the children or about duplicate names.
    std::set<std::string> names;
    for (const TreeNode* c = KFileTree::FirstChild(tree.GetRoot()); c; c = KFileTree::NextSibling(c))
      names.insert(c->node->name);
    return names;
  }

  // Must stay declared before image, whose initializer uses it. Members are destroyed in reverse
  // order, so the scratch folder also outlasts the volume opened on a file inside it.
  ScratchDir scratch;
  fs::path image = scratch / "disc.iso";
  TestImageVolume volume;
  KFileSystemFactory factory;
  KFileTree tree;
  int outputs = 0;
};

TEST_F(IsoFileSystemTest, TheFactoryMakesBothTypes) {
  IFileSystem* iso = factory.CreateFileSystem(kFileSystemIso9660);
  IFileSystem* joliet = factory.CreateFileSystem(kFileSystemJoliet);
  ASSERT_NE(iso, nullptr);
  ASSERT_NE(joliet, nullptr);
  // The casts are valid because both creators make a KIsoFileSystem; the type number decides just
  // which of the two modes it works in.
  EXPECT_EQ(static_cast<KIsoFileSystem*>(iso)->IsJoliet(), 0);
  EXPECT_EQ(static_cast<KIsoFileSystem*>(joliet)->IsJoliet(), 1);
  EXPECT_EQ(factory.GetFileSystemType(iso), 5);
  EXPECT_EQ(factory.GetFileSystemType(joliet), 6);
  // Starting at -1 shows that the call really wrote the 0. A reader that has scanned nothing
  // reports success with no file systems.
  int count = -1;
  EXPECT_EQ(iso->GetFsCount(&count), 1);
  EXPECT_EQ(count, 0);
  u32 bytes = 7;
  EXPECT_EQ(iso->GetSectorSize(&bytes), 0u);
  FsInfo info{};
  EXPECT_EQ(iso->GetFsInfo(0, &info), 0);
}

TEST_F(IsoFileSystemTest, QuickScanListsTheTrackAndRecoversEveryFile) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  const FileMap source = MakeImageOf("rockridge", TreeNames::kLong);

  IFileSystem* joliet = Reader(kFileSystemJoliet);
  testsupport::SpyProgress spy;
  joliet->SetProgress(&spy);
  ASSERT_EQ(joliet->BuildFileList(1), 0);
  // The spy is local to this test while the reader lives on until TearDown, so it is detached as
  // soon as the listing ends.
  joliet->SetProgress(nullptr);
  // Compares the whole call sequence, so an extra, missing or reordered progress call fails.
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"phase 2", "max 1", "start", "finish"}));
  EXPECT_FALSE(spy.values.empty());

  KFileNodeTable* table = static_cast<KIsoFileSystem*>(joliet)->GetNodeTable();
  // Fatal, because the next lines index entries 0 and 1.
  ASSERT_GE(table->GetCount(), 2);
  EXPECT_STREQ(table->GetAt(0)->name, "ORVTEST(Joliet)");
  EXPECT_STREQ(table->GetAt(1)->name, "Lost Files");
  // The lost folder is in the node table even when nothing is lost. Pruning happens while the tree
  // is built, which the TopNames check below shows.
  EXPECT_EQ(table->GetAt(1)->status, kNodeStatusLostFolder);
  EXPECT_EQ(Differences(RecoverTree(joliet), WithoutEmptyFiles(source)), "");
  EXPECT_EQ(TopNames().count("Lost Files"), 0u) << "nothing is lost, so the folder is pruned";

  IFileSystem* plain = Reader(kFileSystemIso9660);
  ASSERT_EQ(plain->BuildFileList(1), 0);
  EXPECT_STREQ(static_cast<KIsoFileSystem*>(plain)->GetNodeTable()->GetAt(0)->name, "ORVTEST(ISO9660)");
  // ISO9660 identifiers cannot carry the long source names, so this hierarchy is compared by file
  // contents and not by path.
  EXPECT_TRUE(SortedContents(RecoverTree(plain)) == SortedContents(WithoutEmptyFiles(source)));
}

TEST_F(IsoFileSystemTest, ARecordedFileReadsBackThroughItsStreamAndItsNode) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  const FileMap source = MakeImageOf("iso", TreeNames::kIsoLevel1);
  IFileSystem* reader = Reader(kFileSystemIso9660);
  ASSERT_EQ(reader->BuildFileList(1), 0);
  KFileNodeTable* table = static_cast<KIsoFileSystem*>(reader)->GetNodeTable();

  FileNode* big = nullptr;
  FileNode* empty = nullptr;
  FileNode* folder = nullptr;
  for (int i = 0; i < table->GetCount(); ++i) {
    FileNode* n = table->GetAt(i);
    // Node names come without the ";1" version suffix that ISO9660 identifiers carry, so plain
    // names match.
    if (std::strcmp(n->name, "BIG.DAT") == 0) big = n;
    if (std::strcmp(n->name, "EMPTY.BIN") == 0) empty = n;
    if (std::strcmp(n->name, "DOCS") == 0) folder = n;
  }
  ASSERT_TRUE(big && empty && folder);
  EXPECT_EQ(big->flags, kNodeFlagsDiscEntry);
  EXPECT_EQ(big->size, 200000);
  EXPECT_EQ(folder->flags, kNodeFlagsFolder);
  EXPECT_EQ(folder->attributes, kNodeAttrDirectory);

  // The caller owns the returned stream, hence the unique_ptr.
  std::unique_ptr<IFileStream> stream(reader->OpenFile(big));
  ASSERT_NE(stream, nullptr);
  std::vector<u8> bytes(200000);
  u64 done = 0;
  EXPECT_EQ(stream->Read(bytes.data(), bytes.size(), &done), kStreamSuccess);
  EXPECT_EQ(done, 200000u);
  EXPECT_TRUE(bytes == source.at("BIG.DAT"));

  // A zero-length file is written as an empty file; a folder is not a file.
  std::string emptyPath = BuildDestinationPath(scratch.path().string(), empty->name);
  EXPECT_EQ(reader->RecoverFile(empty, &emptyPath), 0);
  EXPECT_EQ(fs::file_size(emptyPath), 0u);
  std::string folderPath = (scratch / "folder").string();
  EXPECT_EQ(reader->RecoverFile(folder, &folderPath), platform::kErrorFunctionFailed);
  EXPECT_EQ(reader->OpenFile(folder), nullptr);
  // An existing destination is never replaced.
  testsupport::WriteWholeFile(scratch / "taken", std::string("keep"));
  std::string taken = (scratch / "taken").string();
  // The source node is valid and was read in full above, so the existing file is the sole reason
  // for this refusal. The check after it shows that the old contents survived.
  EXPECT_EQ(reader->RecoverFile(big, &taken), platform::kErrorFileExists);
  EXPECT_EQ(testsupport::ReadWholeFile(taken), (std::vector<u8>{'k', 'e', 'e', 'p'}));
}

TEST_F(IsoFileSystemTest, TheJolietReaderRefusesADiscWithoutJoliet) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  MakeImageOf("iso", TreeNames::kIsoLevel1);
  IFileSystem* joliet = Reader(kFileSystemJoliet);
  // The image is a sound ISO9660 disc, so the refusal comes from the reader's mode: a Joliet
  // listing does not fall back to the plain hierarchy.
  EXPECT_EQ(joliet->BuildFileList(1), platform::kErrorFunctionFailed);
  EXPECT_EQ(joliet->BuildFileList(2), platform::kErrorFunctionFailed) << "no second track";
  // A volume of 512-byte sectors holds no ISO9660 as this reader reads it.
  volume.geometryBytesPerSector = 512;
  // The same image lists without trouble in the test above, which leaves the changed sector size
  // as the one difference.
  IFileSystem* plain = Reader(kFileSystemIso9660);
  EXPECT_EQ(plain->BuildFileList(1), platform::kErrorFunctionFailed);
}

TEST_F(IsoFileSystemTest, FullScanRecoversBothHierarchiesAndCountsRecords) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  const FileMap source = MakeImageOf("joliet", TreeNames::kLong);
  IFileSystem* reader = Reader(kFileSystemJoliet);
  ScanStats stats;
  FullScan(reader, volume, &stats);

  int count = 0;
  EXPECT_EQ(reader->GetFsCount(&count), 1);
  // The whole scan counts as one file system, although it finds two hierarchies. They appear as
  // separate roots in the tree instead.
  EXPECT_EQ(count, 1);
  KFileNodeTable* table = static_cast<KIsoFileSystem*>(reader)->GetNodeTable();
  EXPECT_STREQ(table->GetAt(0)->name, "ISO9660 & Joliet file system");
  const int nodes = table->GetCount();
  EXPECT_EQ(reader->BuildFileList(1), 0);
  EXPECT_EQ(table->GetCount(), nodes) << "a listing after a Full Scan does nothing";

  // Every record of every directory start was counted.
  u32 records = 0;
  // Counts again from the image file, independently of the scan, using the first 2048-byte sector
  // of each directory the sieve accepted.
  for (const auto& directory : static_cast<KIsoFileSystem*>(reader)->GetSievedDirectories())
    records += IsoCountRecords(ReadExtent(image, directory.sector, 2048));
  EXPECT_EQ(stats.counts[kStatIsoRecords], records);
  // Guards against the comparison above passing with zero on both sides.
  EXPECT_GT(records, 0u);

  tree.Clear();
  ASSERT_EQ(reader->BuildTree(&tree), 0);
  // An exact set, so it also proves that no "Lost Files" folder is left in the tree.
  EXPECT_EQ(TopNames(), (std::set<std::string>{"$Root1", "$Root2"}));
  const FileMap first = RecoverTree(reader, {"$Root1"});
  const FileMap second = RecoverTree(reader, {"$Root2"});
  EXPECT_TRUE(SortedContents(first) == SortedContents(WithoutEmptyFiles(source)));
  EXPECT_EQ(Differences(second, WithoutEmptyFiles(source)), "") << "the Joliet hierarchy comes second";
}

TEST_F(IsoFileSystemTest, FullScanRecoversTheFolderALaterSessionDeleted) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  const FileMap source = MakeImageOf("xorriso", TreeNames::kLong);
  ASSERT_TRUE(AppendRemovingSession(image, "/DEEP"));
  // Opened again because the appended session changed the image after MakeImageOf had opened it.
  ASSERT_TRUE(volume.OpenImage(image));

  IFileSystem* quick = Reader(kFileSystemJoliet);
  ASSERT_EQ(quick->BuildFileList(1), 0);
  FileMap latest = WithoutEmptyFiles(source);
  // Removing this one path stands for the whole deleted folder, since it is the only source file
  // below DEEP.
  latest.erase("DEEP/A/B/C/D/E/LEAF.TXT");
  EXPECT_EQ(Differences(RecoverTree(quick), latest), "");

  IFileSystem* full = Reader(kFileSystemJoliet);
  FullScan(full, volume, nullptr);
  tree.Clear();
  ASSERT_EQ(full->BuildTree(&tree), 0);
  // Two sessions with two hierarchies each give four roots. $Root2 is the first session's Joliet
  // tree and still holds DEEP; $Root4 is the second session's and lacks it.
  ASSERT_EQ(TopNames(), (std::set<std::string>{"$Root1", "$Root2", "$Root3", "$Root4"}));
  // Sessions in disc order, each with its ISO9660 tree first.
  EXPECT_EQ(Differences(RecoverTree(full, {"$Root2"}), WithoutEmptyFiles(source)), "");
  EXPECT_EQ(Differences(RecoverTree(full, {"$Root4"}), latest), "");
}

TEST_F(IsoFileSystemTest, FullScanGathersWhatLostItsFolderUnderLostFiles) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  const FileMap source = MakeImageOf("iso", TreeNames::kIsoLevel1);
  // A Joliet reader is used on a disc without Joliet on purpose: its listing would refuse this
  // image, but its Full Scan takes up both kinds of hierarchy. This first pass over the intact
  // image serves to learn where DEEP is stored.
  IFileSystem* clean = Reader(kFileSystemJoliet);
  FullScan(clean, volume, nullptr);
  // The DEEP folder's sector is destroyed; its subfolder A keeps its own sector.
  KFileNodeTable* table = static_cast<KIsoFileSystem*>(clean)->GetNodeTable();
  u32 deep = 0;
  for (int i = 0; i < table->GetCount(); ++i) {
    if (std::strcmp(table->GetAt(i)->name, "DEEP") == 0) deep = KIsoFileSystem::GetExtent(table->GetAt(i));
  }
  // Zero means DEEP was not found. Stopping here keeps sector 0 from being damaged in its place.
  ASSERT_NE(deep, 0u);
  DamageSectors(image, deep, 1, 0x00);

  // A new reader, so nothing the first scan learned about DEEP can help the second one.
  IFileSystem* reader = Reader(kFileSystemJoliet);
  FullScan(reader, volume, nullptr);
  FileMap expected = WithoutEmptyFiles(source);
  expected.erase("DEEP/A/B/C/D/E/LEAF.TXT");
  EXPECT_EQ(Differences(RecoverTree(reader, {"$Root1"}), expected), "");
  // The name "A" was recorded in DEEP's destroyed sector, so the folder gets the made-up name
  // $Dir00001. The names from B downwards are intact because each is recorded in its parent's own
  // sector.
  EXPECT_EQ(Differences(RecoverTree(reader, {"Lost Files"}),
                        {{"$Dir00001/B/C/D/E/LEAF.TXT", source.at("DEEP/A/B/C/D/E/LEAF.TXT")}}),
            "");
}

TEST_F(IsoFileSystemTest, SavedStateLoadsIntoANewReader) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  const FileMap source = MakeImageOf("joliet", TreeNames::kLong);
  for (bool fullScan : {false, true}) {
    SCOPED_TRACE(fullScan ? "Full Scan" : "Quick Scan");
    IFileSystem* reader = Reader(kFileSystemJoliet);
    if (fullScan) FullScan(reader, volume, nullptr);
    else ASSERT_EQ(reader->BuildFileList(1), 0);

    testsupport::MemoryDataStream saved;
    // Save and Load return 1 on success, unlike BuildFileList and BuildTree, which return 0.
    ASSERT_EQ(reader->Save(&saved), 1);
    const std::vector<u8>& bytes = saved.Bytes();
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes[0], fullScan ? 1 : 0);
    const KFileNodeTable* table = static_cast<KIsoFileSystem*>(reader)->GetNodeTable();
    // Fixes the saved size: a 12-byte header, then for each node 4 bytes, the name without a
    // terminator, and 44 more. The node "Lost Files", with 10 characters, takes 4 + 10 + 44 = 58
    // bytes. A change to the layout must change this sum.
    EXPECT_EQ(bytes.size(), 12u + [&] {
      size_t total = 0;
      for (int i = 0; i < table->GetCount(); ++i) total += 4 + std::strlen(table->GetAt(i)->name) + 44;
      return total;
    }());

    // Reader attaches the volume, which the loaded nodes still need: the state holds names and
    // positions, while file contents are read from the image.
    IFileSystem* loaded = Reader(kFileSystemJoliet);
    testsupport::MemoryDataStream in(bytes);
    ASSERT_EQ(loaded->Load(&in), 1);
    int count = -1;
    loaded->GetFsCount(&count);
    EXPECT_EQ(count, fullScan ? 1 : 0);
    const KFileNodeTable* copy = static_cast<KIsoFileSystem*>(loaded)->GetNodeTable();
    ASSERT_EQ(copy->GetCount(), table->GetCount());
    for (int i = 0; i < table->GetCount(); ++i) {
      EXPECT_STREQ(copy->GetAt(i)->name, table->GetAt(i)->name);
      // If the owner were still the saving reader, RecoverBelow would recover through that one and
      // the loaded reader would go untested.
      EXPECT_EQ(copy->GetAt(i)->owner, loaded);
      EXPECT_EQ(KIsoFileSystem::GetExtent(copy->GetAt(i)), KIsoFileSystem::GetExtent(table->GetAt(i)));
    }
    // After a Full Scan the Joliet hierarchy is $Root2, while a listing has its files directly
    // below the root.
    const FileMap recovered = RecoverTree(loaded, fullScan ? std::vector<std::string>{"$Root2"} : std::vector<std::string>{});
    EXPECT_EQ(Differences(recovered, WithoutEmptyFiles(source)), "");

    // A state cut short does not load.
    for (size_t cut : {size_t{0}, size_t{7}, bytes.size() - 1}) {
      // The cuts give an empty state, one that ends inside the 12-byte header, and one that lacks
      // just its last byte.
      testsupport::MemoryDataStream shortState(std::vector<u8>(bytes.begin(), bytes.begin() + cut));
      EXPECT_EQ(Reader(kFileSystemJoliet)->Load(&shortState), 0) << cut;
    }
  }
}

TEST_F(IsoFileSystemTest, NodesFromATamperedStateAreNotReadOffTheMedium) {
  if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  MakeImageOf("iso", TreeNames::kIsoLevel1);
  IFileSystem* reader = Reader(kFileSystemIso9660);
  // Starts from a genuine listing, so the node is sound until the loop overwrites its extent and
  // size.
  ASSERT_EQ(reader->BuildFileList(1), 0);
  KFileNodeTable* table = static_cast<KIsoFileSystem*>(reader)->GetNodeTable();
  FileNode* node = nullptr;
  for (int i = 0; i < table->GetCount(); ++i) {
    if (std::strcmp(table->GetAt(i)->name, "README.TXT") == 0) node = table->GetAt(i);
  }
  ASSERT_NE(node, nullptr);
  const struct {
    u32 extent;
    i64 size;
  } cases[] = {
      {static_cast<u32>(volume.SectorCount()), 10},   // starts past the end
      {static_cast<u32>(volume.SectorCount() - 1), 4096},  // runs past the end
      {30, i64{1} << 40},                              // larger than any ISO9660 file
      {30, -5},
  };
  for (const auto& c : cases) {
    // Reader slot 0 of the node holds the extent. Setting it together with the size imitates a
    // saved state whose numbers do not fit the medium. In the second case, 4096 bytes need two
    // 2048-byte sectors but only the last one is left.
    node->SetReaderU32(0, c.extent);
    node->size = c.size;
    // Extent and size are both in the name, so each case has its own destination.
    std::string path = (scratch / ("t" + std::to_string(c.extent) + "_" + std::to_string(c.size))).string();
    EXPECT_EQ(reader->RecoverFile(node, &path), platform::kErrorInvalidParameter) << c.extent << " " << c.size;
    // The refusal has to come before the destination is created, so not even an empty file may
    // remain.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(reader->OpenFile(node), nullptr);
  }
}

TEST_F(IsoFileSystemTest, NamesFromTheDiscNeverLeaveTheDestinationFolder) {
  // Identifiers no tool writes: "..", "." and names with separators, in a directory
  // found both by the path table and by the Full Scan.
  HandImage hand(40);
  // Sector 16 is where ISO9660 volume descriptors begin. The 10 is the length in bytes of the path
  // table written to sector 18 below.
  hand.PrimaryDescriptor(16, 10, 18, "HOSTILE");
  hand.Terminator(17);
  // A single path table entry for the root directory: identifier length 1, extent 20 in
  // little-endian order, parent number 1, then the one-byte identifier 0 and a padding byte.
  hand.Put(18, 0, {1, 0, 20, 0, 0, 0, 1, 0, 0, 0});
  u32 offset = 0;
  // Identifiers 0 and 1 are a directory's own entry and its parent entry. Both point to sector 20
  // because the root is its own parent. The length is given explicitly since a "\0" literal would
  // make an empty string.
  hand.Record(20, &offset, 20, 2048, true, std::string(1, '\0'));
  hand.Record(20, &offset, 20, 2048, true, std::string(1, '\1'));
  const char* names[] = {"..", ".;1", "../../ESCAPE.TXT;1", "A\\B.TXT;1", "/ABS.TXT;1"};
  for (u32 i = 0; i < 5; ++i) {
    // Record moves offset on, so the entries follow one another in sector 20. File i lies in
    // sector 30 + i and ends in the digit i, which ties each recovered name to its identifier.
    hand.Record(20, &offset, 30 + i, 4, false, names[i]);
    hand.Put(30 + i, 0, {0, 'F', 'L', static_cast<u8>('0' + i)});
  }
  testsupport::WriteWholeFile(image, hand.bytes);
  ASSERT_TRUE(volume.OpenImage(image));

  // The version suffix is dropped, separators become underscores, and names made just of dots have
  // each dot replaced: ".." gives "__" and ".;1" gives "_". In "../../ESCAPE.TXT" the dots stay,
  // since without separators they no longer lead anywhere.
  const FileMap expected = {
      {"__", {0, 'F', 'L', '0'}},
      {"_", {0, 'F', 'L', '1'}},
      {".._.._ESCAPE.TXT", {0, 'F', 'L', '2'}},
      {"A_B.TXT", {0, 'F', 'L', '3'}},
      {"_ABS.TXT", {0, 'F', 'L', '4'}},
  };
  IFileSystem* quick = Reader(kFileSystemIso9660);
  ASSERT_EQ(quick->BuildFileList(1), 0);
  EXPECT_EQ(Differences(RecoverTree(quick), expected), "");

  IFileSystem* full = Reader(kFileSystemJoliet);
  FullScan(full, volume, nullptr);
  EXPECT_EQ(Differences(RecoverTree(full, {"$Root1"}), expected), "");
  // Nothing was written next to the destination folders.
  for (const auto& entry : fs::directory_iterator(scratch.path())) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 tests for a prefix. The image and the numbered output folders are the
    // only entries allowed, so a file written one level too high would show up here.
    EXPECT_TRUE(name == "disc.iso" || name.rfind("out", 0) == 0) << name;
  }
}

}  // namespace
