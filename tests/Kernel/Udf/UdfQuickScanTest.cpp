// The Quick Scan over real media: genisoimage's UDF bridge, mkudffs's empty file
// systems, and the fixture generator's write-once volumes with a virtual allocation
// table. Every file listed is written out and compared with its source.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemCreatorTable.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "support/TestSupport.h"

namespace {

using testsupport::HaveTools;
using testsupport::ScratchDir;
using udftest::SourceTree;
using testsupport::TestImageVolume;

struct QuickScan {
  explicit QuickScan(const std::filesystem::path& image) : volume(image.string()) {
    reader.SetVolume(&volume);
  }
  int List(int track = 1) {
    const int result = reader.BuildFileList(track);
    reader.BuildTree(&tree);
    return result;
  }
  TestImageVolume volume;
  KUdfFileSystem reader;
  KFileTree tree;
};

void ExpectRecoveredExactly(QuickScan* scan, const SourceTree& source, const ScratchDir& dir) {
  const auto files = udftest::TreeFiles(scan->tree);
  std::map<std::string, int> failures;
  const auto written = udftest::RecoverTree(&scan->reader, scan->tree, dir / "out", &failures);
  for (const auto& [path, bytes] : source.files) {
    if (bytes.empty()) continue;  // files of size 0 are not shown
    ASSERT_TRUE(files.count(path)) << path;
    EXPECT_EQ(files.at(path)->size, static_cast<i64>(bytes.size())) << path;
    ASSERT_TRUE(written.count(path)) << path << " result " << failures[path];
    EXPECT_EQ(written.at(path), bytes) << path;
    EXPECT_EQ(udftest::ReadThroughStream(&scan->reader, files.at(path)), bytes) << path;
  }
  size_t nonEmpty = 0;
  for (const auto& [path, bytes] : source.files) nonEmpty += !bytes.empty();
  EXPECT_EQ(files.size(), nonEmpty);
}

TEST(UdfQuickScan, ListsAGenisoimageBridgeAndRecoversEveryFile) {
  if (!HaveTools({"genisoimage"})) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage missing");
  ScratchDir dir;
  SourceTree source = udftest::SampleTree();
  source.files["Grüße ünd €uro.txt"] = testsupport::PatternBytes(777, 9);
  udftest::WriteSourceTree(dir / "src", source);
  ASSERT_TRUE(udftest::MakeGenisoImage(dir / "src", dir / "bridge.iso"));

  QuickScan scan(dir / "bridge.iso");
  ASSERT_EQ(scan.List(), 0);
  const FileNode* root = scan.reader.GetTable()->GetAt(0);
  EXPECT_STREQ(root->name, "CDROM(UDF)");
  EXPECT_EQ(root->flags, kNodeFlagsSpecialFolder);
  EXPECT_EQ(std::string(scan.reader.GetTable()->GetAt(1)->name), "Lost Files");
  EXPECT_NE(scan.reader.GetPartitionStart(), 0xFFFFFFFFu);
  EXPECT_EQ(scan.reader.GetSectorBias(), 0u);

  const auto paths = udftest::TreePaths(scan.tree);
  ASSERT_TRUE(paths.count("sub/deeper"));
  EXPECT_TRUE(paths.at("sub/deeper")->node->IsDirectory());
  ExpectRecoveredExactly(&scan, source, dir);

  // Every listed entry names the sector of its file entry, and ids follow from it.
  for (const auto& [path, node] : udftest::TreeFiles(scan.tree)) {
    EXPECT_EQ(node->id, node->GetReaderU32(KUdfFileSystem::kReaderFeSector) + 4096) << path;
    EXPECT_EQ(node->GetReaderU32(KUdfFileSystem::kReaderSectors), 1u) << path;
    EXPECT_EQ(node->flags, kNodeFlagsDiscEntry) << path;
    EXPECT_NE(node->timeOrStart, 0u) << path;
  }
}

TEST(UdfQuickScan, AcceptsEmptyFileSystemsOfEveryRevisionAndMedium) {
  if (!HaveTools({"mkudffs"})) ORVANE_SKIP_WITHOUT_TOOLS("mkudffs missing");
  const struct {
    const char* media;
    const char* revision;
  } cases[] = {{"hd", "1.02"},   {"hd", "1.50"},    {"hd", "2.01"},   {"cdr", "1.50"},
               {"cdr", "2.01"},  {"cdr", "2.60"},   {"cdrw", "2.01"}, {"dvdr", "1.50"},
               {"dvdr", "2.00"}, {"dvdr", "2.50"},  {"dvdr", "2.60"}, {"bdr", "2.50"},
               {"worm", "1.02"}, {"dvdram", "2.01"}};
  for (const auto& c : cases) {
    ScratchDir dir;
    const auto image = dir / "empty.img";
    const std::string command = std::string("mkudffs -b 2048 --label=Blank --media-type=") +
                                c.media + " --udfrev=" + c.revision + " --new-file '" +
                                image.string() + "' 3000 >/dev/null 2>&1";
    ASSERT_EQ(testsupport::RunCommand(command), 0) << c.media << " " << c.revision;
    QuickScan scan(image);
    EXPECT_EQ(scan.List(), 0) << c.media << " " << c.revision;
    EXPECT_EQ(scan.reader.GetTable()->GetCount(), 2) << c.media << " " << c.revision;
    EXPECT_STREQ(scan.reader.GetTable()->GetAt(0)->name, "Blank(UDF)")
        << c.media << " " << c.revision;
    EXPECT_TRUE(scan.reader.GetVat().empty());
  }
}

// The generator's write-once volumes: the table maps every entry's virtual block,
// the file set descriptor lies more than 400 blocks beyond its virtual block, and
// files of two blocks or more are recorded in two runs; plain volumes too.
class UdfQuickScanOfGenerated : public ::testing::TestWithParam<const char*> {};

TEST_P(UdfQuickScanOfGenerated, ListsThroughTheAllocationTableAndRecoversEveryFile) {
  ScratchDir dir;
  const SourceTree source = udftest::SampleTree();
  udftest::WriteSourceTree(dir / "src", source);
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "worm.img", GetParam()));
  QuickScan scan(dir / "worm.img");
  ASSERT_EQ(scan.List(), 0);
  EXPECT_STREQ(scan.reader.GetTable()->GetAt(0)->name, "OrvaneUDF(UDF)");
  EXPECT_EQ(scan.reader.GetPartitionStart(), 257u);
  // The table serves the listing only; the records hold mapped sectors.
  EXPECT_TRUE(scan.reader.GetVat().empty());
  ExpectRecoveredExactly(&scan, source, dir);
}

INSTANTIATE_TEST_SUITE_P(Volumes, UdfQuickScanOfGenerated,
                         ::testing::Values("--vat 200 --lead-in 450 --fragment",
                                           "--vat 150 --lead-in 450 --fragment",
                                           "--vat 200 --lead-in 3 --efe --embed 1200",
                                           "--vat 150 --embed 600", "--vat none --fragment",
                                           "--vat none --efe --embed 2000"));

TEST(UdfQuickScan, IsCheckedByTheSystemToolsAsRealUdf) {
  if (!HaveTools({"udfinfo"})) ORVANE_SKIP_WITHOUT_TOOLS("udfinfo missing");
  for (const char* options : {"--vat 200 --fragment", "--vat 150 --lead-in 20", "--vat none"}) {
    ScratchDir dir;
    udftest::WriteSourceTree(dir / "src", udftest::SampleTree());
    ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "worm.img", options));
    const std::string info = (dir / "info.txt").string();
    ASSERT_EQ(testsupport::RunCommand("udfinfo '" + (dir / "worm.img").string() + "' > '" + info +
                                      "' 2>/dev/null"),
              0)
        << options;
    const auto text = testsupport::ReadWholeFile(info);
    const std::string report(text.begin(), text.end());
    EXPECT_NE(report.find("lvid=OrvaneUDF"), std::string::npos) << options;
    EXPECT_NE(report.find("numfiles=8"), std::string::npos) << options;
    if (std::string(options).find("none") == std::string::npos) {
      EXPECT_NE(report.find("vatblock="), std::string::npos) << options;
    }
  }
}

// A writer that laid entries and directories down three blocks later than the
// blocks that name them: the file set descriptor is found three sectors late, and
// that distance moves every entry address and directory run, but not file runs.
TEST(UdfQuickScan, FollowsAFileSetFoundLaterThanExpected) {
  ScratchDir dir;
  const SourceTree source = udftest::SampleTree();
  udftest::WriteSourceTree(dir / "src", source);
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "shifted.img", "--vat none --bias 3"));
  QuickScan scan(dir / "shifted.img");
  ASSERT_EQ(scan.List(), 0);
  EXPECT_EQ(scan.reader.GetSectorBias(), 3u);
  ExpectRecoveredExactly(&scan, source, dir);
}

TEST(UdfQuickScan, KeepsOnlyTheRootRecordsWhereTheStructureEnds) {
  ScratchDir dir;
  udftest::WriteSourceTree(dir / "src", udftest::SampleTree());
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "base.img", "--vat 200"));
  const auto manifest = udftest::ReadManifest(dir / "base.img");
  const u64 fsd = udftest::ManifestSectors(manifest, "fsd", "/").at(0);
  const u64 rootEntry = udftest::ManifestSectors(manifest, "root", "/").at(0);
  const u64 vatEntry = udftest::ManifestSectors(manifest, "vatfe", "VAT").at(0);

  const struct {
    const char* what;
    u64 sector;
    int tablesRecords;
  } cases[] = {
      {"anchor", 256, 2},
      {"first sequence's partition descriptor", 34, -1},
      {"file set descriptor", fsd, 2},
      {"root entry", rootEntry, 2},
      {"allocation table entry", vatEntry, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = dir / "damaged.img";
    std::filesystem::copy_file(dir / "base.img", image,
                               std::filesystem::copy_options::overwrite_existing);
    udftest::WriteImageSector(image, c.sector, std::vector<u8>(2048, 0));
    QuickScan scan(image);
    EXPECT_EQ(scan.List(), 0);
    if (c.tablesRecords > 0) {
      EXPECT_EQ(scan.reader.GetTable()->GetCount(), c.tablesRecords);
    } else {
      // The reserve sequence stands in for the main one.
      EXPECT_GT(scan.reader.GetTable()->GetCount(), 2);
    }
  }

  // An anchor whose tag is not 2 (re-sealed, so only the identifier is wrong).
  const auto image = dir / "retagged.img";
  std::filesystem::copy_file(dir / "base.img", image);
  std::vector<u8> anchor = udftest::ReadImageSector(image, 256);
  anchor[0] = 3;
  udftest::ResealDescriptor(anchor.data());
  udftest::WriteImageSector(image, 256, anchor);
  QuickScan scan(image);
  EXPECT_EQ(scan.List(), 0);
  EXPECT_EQ(scan.reader.GetTable()->GetCount(), 2);
  EXPECT_EQ(scan.reader.GetTable()->GetAt(0)->name, std::string("(E:) Image Drive"));
}

TEST(UdfQuickScan, IsWhatTheFactoryTableMakesForType7) {
  for (const FileSystemCreator& row : GetFileSystemCreatorTable()) {
    if (row.type != 7) continue;
    ASSERT_NE(row.create, nullptr);
    std::unique_ptr<IFileSystem> reader(row.create());
    EXPECT_NE(dynamic_cast<KUdfFileSystem*>(reader.get()), nullptr);
    return;
  }
  FAIL() << "no row for type 7";
}

TEST(UdfQuickScan, AnswersForTracksAsTheDiscObjectExpects) {
  ScratchDir dir;
  udftest::WriteSourceTree(dir / "src", udftest::SampleTree());
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "worm.img", "--vat 150"));
  QuickScan scan(dir / "worm.img");
  EXPECT_EQ(scan.reader.BuildFileList(2), 1627);  // no such track
  scan.volume.tracks[0].isAudio = 1;
  EXPECT_EQ(scan.reader.BuildFileList(1), 0);
  EXPECT_EQ(scan.reader.GetTable()->GetCount(), 2);

  KUdfFileSystem unattached;
  EXPECT_EQ(unattached.BuildFileList(1), 0);
  EXPECT_EQ(unattached.GetTable()->GetCount(), 0);
  int count = -1;
  EXPECT_EQ(unattached.GetFsCount(&count), 1);
  EXPECT_EQ(count, 0);
}

TEST(UdfQuickScan, StopsWhereADirectoryNamesItsAncestor) {
  ScratchDir dir;
  SourceTree source;
  source.files["top/mid/low/leaf.txt"] = testsupport::PatternBytes(100, 7);
  udftest::WriteSourceTree(dir / "src", source);
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "loop.img", "--vat none"));
  const auto manifest = udftest::ReadManifest(dir / "loop.img");
  // Make "low" name the entry of "top" instead of its own: top/mid/low is then top
  // again, and again, without end.
  const u64 midData = udftest::ManifestSectors(manifest, "dirdata", "top/mid").at(0);
  const u64 topEntry = udftest::ManifestSectors(manifest, "fe", "top").at(0);
  std::vector<u8> sector = udftest::ReadImageSector(dir / "loop.img", midData);
  const u32 parentLength = 40;  // the parent entry, then "low"
  const u32 block = static_cast<u32>(topEntry - 257);
  for (int i = 0; i < 4; ++i) sector[parentLength + 24 + i] = static_cast<u8>(block >> (8 * i));
  udftest::ResealDescriptor(sector.data() + parentLength);
  udftest::WriteImageSector(dir / "loop.img", midData, sector);

  QuickScan scan(dir / "loop.img");
  ASSERT_EQ(scan.reader.BuildFileList(1), 0);
  // The root, "Lost Files", top, mid, and low (a second look at top, whose listing
  // is not repeated).
  std::vector<std::string> names;
  for (int i = 2; i < scan.reader.GetTable()->GetCount(); ++i) {
    names.push_back(scan.reader.GetTable()->GetAt(i)->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"top", "mid", "low"}));
}

TEST(UdfQuickScan, ListsNoDeeperThanItsCapWithoutRecursion) {
  ScratchDir dir;
  // 600 folders, each inside the one before.
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir.path(), dir / "deep.img",
                                          "--vat none --embed 200 --chain 600"));
  QuickScan scan(dir / "deep.img");
  ASSERT_EQ(scan.reader.BuildFileList(1), 0);
  // Root, "Lost Files", and the directories down to the cap.
  int directories = 0;
  bool leaf = false;
  for (int i = 2; i < scan.reader.GetTable()->GetCount(); ++i) {
    const FileNode* node = scan.reader.GetTable()->GetAt(i);
    directories += node->IsDirectory();
    leaf = leaf || std::string(node->name) == "leaf.txt";
  }
  EXPECT_EQ(directories, 512);
  EXPECT_FALSE(leaf);
}

// A root directory whose run claims a gigabyte on a medium of a few hundred sectors
// is not read at all, and nothing of that size is allocated.
TEST(UdfQuickScan, ReadsNoDirectoryLargerThanTheMedium) {
  ScratchDir dir;
  udftest::WriteSourceTree(dir / "src", udftest::SampleTree());
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", dir / "claim.img", "--vat none"));
  const u64 rootEntry =
      udftest::ManifestSectors(udftest::ReadManifest(dir / "claim.img"), "root", "/").at(0);
  std::vector<u8> entry = udftest::ReadImageSector(dir / "claim.img", rootEntry);
  const u32 gigabyte = 0x3FFFF800;
  for (int i = 0; i < 4; ++i) {
    entry[56 + i] = static_cast<u8>(gigabyte >> (8 * i));   // information length
    entry[176 + i] = static_cast<u8>(gigabyte >> (8 * i));  // the run's length
  }
  for (int i = 0; i < 8; ++i) entry[64 + i] = 0;  // blocks recorded
  udftest::ResealDescriptor(entry.data());
  udftest::WriteImageSector(dir / "claim.img", rootEntry, entry);

  QuickScan scan(dir / "claim.img");
  ASSERT_EQ(scan.List(), 0);
  EXPECT_EQ(scan.reader.GetTable()->GetCount(), 2);
  EXPECT_EQ(scan.reader.GetTable()->GetAt(0)->size, gigabyte);
  EXPECT_LT(scan.volume.sectorsRead, 1000u);
}

// Directories whose runs all claim the whole medium: what one listing reads stays
// within the medium's size however many of them there are.
TEST(UdfQuickScan, ReadsDirectoriesWithinTheMediumsSize) {
  ScratchDir dir;
  udftest::WriteSourceTree(dir / "src", udftest::SampleTree());
  const auto image = dir / "claims.img";
  // Filler at the partition's start gives the claimed runs room to lie in.
  ASSERT_TRUE(udftest::MakeGeneratedImage(dir / "src", image, "--vat none --lead-in 400"));
  const auto manifest = udftest::ReadManifest(image);
  TestImageVolume probe(image.string());
  const u32 claim = static_cast<u32>((probe.SectorCount() - 257) * 2048);
  for (const char* folder : {"sub", "other", "nothing", "sub/deeper"}) {
    const u64 sector = udftest::ManifestSectors(manifest, "fe", folder).at(0);
    std::vector<u8> entry = udftest::ReadImageSector(image, sector);
    for (int i = 0; i < 8; ++i) {
      entry[56 + i] = i < 4 ? static_cast<u8>(claim >> (8 * i)) : 0;  // information length
      entry[64 + i] = 0;                                              // blocks recorded
    }
    for (int i = 0; i < 4; ++i) {
      entry[176 + i] = static_cast<u8>(claim >> (8 * i));  // the run's length, from block 0
      entry[180 + i] = 0;
    }
    udftest::ResealDescriptor(entry.data());
    udftest::WriteImageSector(image, sector, entry);
  }
  QuickScan scan(image);
  ASSERT_EQ(scan.List(), 0);
  EXPECT_LT(scan.volume.sectorsRead, scan.volume.SectorCount() + 64);
  EXPECT_TRUE(udftest::TreeFiles(scan.tree).count("a.bin"));
}

}  // namespace
