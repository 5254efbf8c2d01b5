// The Quick Scan and Full Scan walks over images made by genisoimage and xorriso from
// trees the tests write: every file found is compared byte for byte with its source.
#include <gtest/gtest.h>

#include <set>

#include "platform/Win32Error.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoDate.h"
#include "Kernel/Iso/IsoTestImages.h"
#include "Kernel/Iso/IsoTrackReader.h"
#include "support/TestSupport.h"

namespace {

using namespace isotest;
using testsupport::ScratchDir;
using testsupport::TestImageVolume;

struct QuickScan {
  int descriptors = -1;
  int listing = -1;
  std::string label;
  std::vector<IsoEntry> entries;
};

QuickScan RunQuickScan(TestImageVolume& volume, int joliet) {
  QuickScan scan;
  EntryCollector collector;
  i32 counter = 0;
  KIsoTrackReader reader(&volume, joliet, volume.SectorCount(), &collector, nullptr, &counter);
  scan.descriptors = reader.ReadDescriptors(1);
  if (scan.descriptors == 0) {
    scan.label = reader.GetLabel();
    scan.listing = reader.ListDirectories();
  }
  scan.entries = collector.entries;
  return scan;
}

// The roots of a Full Scan ("$RootN"), each with the files below it.
std::map<std::string, FileMap> FullScanRoots(const std::vector<IsoEntry>& entries, const std::filesystem::path& image) {
  std::map<std::string, FileMap> roots;
  const auto files = FilesByPath(entries);
  for (const auto& e : entries) {
    if (e.parentId == 0 && e.name.rfind("$Root", 0) == 0) roots[e.name] = FilesBelow(files, e.name, image);
  }
  return roots;
}

// How many roots hold the source exactly (the Joliet hierarchy); every root must hold
// its contents, whatever the names (the ISO9660 hierarchy's are short forms).
int RootsHoldingExactly(const std::map<std::string, FileMap>& roots, const FileMap& source) {
  int exact = 0;
  for (const auto& [name, files] : roots) {
    if (files == source) ++exact;
    EXPECT_TRUE(SortedContents(files) == SortedContents(source)) << name;
  }
  return exact;
}

class IsoImageWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveIsoTools()) ORVANE_SKIP_WITHOUT_TOOLS("genisoimage and xorriso are needed");
  }

  // Writes a tree and makes an image of it; the source files come back.
  FileMap Make(const std::string& kind, TreeNames names) {
    FileMap files = WriteTree(scratch / "src", names);
    EXPECT_TRUE(MakeImage(kind, scratch / "src", image));
    EXPECT_TRUE(volume.OpenImage(image));
    return files;
  }

  ScratchDir scratch;
  std::filesystem::path image = scratch / "disc.iso";
  TestImageVolume volume;
};

TEST_F(IsoImageWalk, QuickScanOfAPlainIsoImageListsEveryFileUnderItsPath) {
  const FileMap source = Make("iso", TreeNames::kIsoLevel1);
  QuickScan scan = RunQuickScan(volume, 0);
  ASSERT_EQ(scan.descriptors, 0);
  ASSERT_EQ(scan.listing, 0);
  EXPECT_EQ(scan.label, "ORVTEST");
  EXPECT_EQ(Differences(FilesBelow(FilesByPath(scan.entries), "", image), source), "");

  // Directories by path-table position, files by the counter from 256.
  std::set<u32> ids;
  for (const auto& e : scan.entries) {
    EXPECT_TRUE(ids.insert(e.id).second) << e.name;
    if (e.isDirectory) EXPECT_GT(e.id, iso::kPathTableIdBase) << e.name;
    else EXPECT_GE(e.id, iso::kFileIdBase) << e.name;
  }
  // No Joliet descriptor: the Joliet reader refuses the track.
  EXPECT_EQ(RunQuickScan(volume, 1).descriptors, platform::kErrorFunctionFailed);
}

TEST_F(IsoImageWalk, QuickScanReadsBothHierarchiesOfEveryTool) {
  for (const std::string kind : {"joliet", "rockridge", "xorriso"}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(scratch / "src");
    const FileMap source = Make(kind, TreeNames::kLong);

    QuickScan joliet = RunQuickScan(volume, 1);
    ASSERT_EQ(joliet.descriptors, 0);
    ASSERT_EQ(joliet.listing, 0);
    EXPECT_EQ(joliet.label, "ORVTEST");
    EXPECT_EQ(Differences(FilesBelow(FilesByPath(joliet.entries), "", image), source), "");

    // The ISO9660 names are the tool's own short forms; the contents are the same.
    QuickScan plain = RunQuickScan(volume, 0);
    ASSERT_EQ(plain.listing, 0);
    EXPECT_TRUE(SortedContents(FilesBelow(FilesByPath(plain.entries), "", image)) == SortedContents(source));
  }
}

TEST_F(IsoImageWalk, FullScanRebuildsBothHierarchiesUnderRootsOfTheirOwn) {
  const FileMap source = Make("rockridge", TreeNames::kLong);
  std::vector<IsoDirectoryExtent> hits;
  const auto entries = FullScanEntries(volume, IsoNewestPlausibleYear(), &hits);
  const auto roots = FullScanRoots(entries, image);
  ASSERT_EQ(roots.size(), 2u);
  // One root holds the Joliet names exactly, the other the ISO9660 forms of them.
  EXPECT_EQ(RootsHoldingExactly(roots, source), 1);

  // Written in 2024: a sieve that stops at 1900 + 120 finds no directory at all.
  std::vector<IsoDirectoryExtent> oldHits;
  FullScanEntries(volume, 120, &oldHits);
  EXPECT_TRUE(oldHits.empty());
  EXPECT_FALSE(hits.empty());
}

TEST_F(IsoImageWalk, FullScanFindsTheFolderALaterSessionDeleted) {
  const FileMap source = Make("xorriso", TreeNames::kLong);
  ASSERT_TRUE(AppendRemovingSession(image, "/DEEP"));
  ASSERT_TRUE(volume.OpenImage(image));

  // The newest session, as the Quick Scan sees it, no longer holds the folder.
  QuickScan joliet = RunQuickScan(volume, 1);
  ASSERT_EQ(joliet.listing, 0);
  FileMap latest = source;
  latest.erase("DEEP/A/B/C/D/E/LEAF.TXT");
  EXPECT_EQ(Differences(FilesBelow(FilesByPath(joliet.entries), "", image), latest), "");

  // The Full Scan finds both sessions' hierarchies: ISO9660 and Joliet of each.
  const auto roots = FullScanRoots(FullScanEntries(volume, IsoNewestPlausibleYear()), image);
  ASSERT_EQ(roots.size(), 4u);
  int sourceTrees = 0;
  int latestTrees = 0;
  for (const auto& [name, files] : roots) {
    if (files == source) ++sourceTrees;
    if (files == latest) ++latestTrees;
  }
  EXPECT_EQ(sourceTrees, 1) << "the first session's Joliet tree, with the deleted folder";
  EXPECT_EQ(latestTrees, 1) << "the second session's Joliet tree";
}

TEST_F(IsoImageWalk, DamagedDescriptorsStopTheQuickScanButNotTheFullScan) {
  const FileMap source = Make("joliet", TreeNames::kLong);
  DamageSectors(image, 16, 4, 0x00);
  EXPECT_EQ(RunQuickScan(volume, 0).descriptors, platform::kErrorFunctionFailed);
  EXPECT_EQ(RunQuickScan(volume, 1).descriptors, platform::kErrorFunctionFailed);

  const auto roots = FullScanRoots(FullScanEntries(volume, IsoNewestPlausibleYear()), image);
  ASSERT_EQ(roots.size(), 2u);
  int exact = 0;
  for (const auto& [name, files] : roots) exact += files == source ? 1 : 0;
  EXPECT_EQ(exact, 1);
}

TEST_F(IsoImageWalk, DamagedPathTablesListNothingWrongAndTheFullScanRecoversAll) {
  const FileMap source = Make("joliet", TreeNames::kLong);
  // Find the path tables from the descriptors, then fill them with noise.
  std::set<u32> tables;
  for (u32 s = 16; s < 20; ++s) {
    const auto bytes = ReadExtent(image, s, 2048);
    if (bytes[0] == 1 || bytes[0] == 2) tables.insert(bytes[140] | (bytes[141] << 8) | (bytes[142] << 16));
  }
  ASSERT_EQ(tables.size(), 2u);
  for (u32 t : tables) DamageSectors(image, t, 1, 0xA5);

  for (int joliet : {0, 1}) {
    QuickScan scan = RunQuickScan(volume, joliet);
    EXPECT_EQ(scan.descriptors, 0);
    // Whatever the noise names, nothing listed lies off the medium or reads wrong bytes.
    for (const auto& [path, entry] : FilesByPath(scan.entries)) {
      EXPECT_TRUE(IsoEntryFitsMedium(entry, volume.SectorCount())) << path;
    }
  }
  const auto roots = FullScanRoots(FullScanEntries(volume, IsoNewestPlausibleYear()), image);
  int exact = 0;
  for (const auto& [name, files] : roots) exact += files == source ? 1 : 0;
  EXPECT_EQ(exact, 1);
}

TEST_F(IsoImageWalk, ADestroyedDirectorySectorLosesOnlyItsOwnEntries) {
  const FileMap source = Make("joliet", TreeNames::kLong);
  const auto clean = FullScanEntries(volume, IsoNewestPlausibleYear());
  // The Joliet hierarchy's DEEP folder (both hierarchies spell it so): destroy the one
  // under the root whose names are Joliet's.
  const auto cleanRoots = FullScanRoots(clean, image);
  std::string jolietRoot;
  for (const auto& [name, files] : cleanRoots) {
    if (files == source) jolietRoot = name;
  }
  ASSERT_FALSE(jolietRoot.empty());
  u32 rootId = 0;
  for (const auto& e : clean) {
    if (e.name == jolietRoot) rootId = e.id;
  }
  u32 deep = 0;
  for (const auto& e : clean) {
    if (e.isDirectory && e.name == "DEEP" && e.parentId == rootId) deep = e.extent;
  }
  ASSERT_NE(deep, 0u);
  u32 a = 0;
  for (const auto& e : clean) {
    if (e.isDirectory && e.name == "A" && e.parentId == deep) a = e.extent;
  }
  ASSERT_NE(a, 0u);
  DamageSectors(image, deep, 1, 0x00);

  const auto entries = FullScanEntries(volume, IsoNewestPlausibleYear());
  const auto files = FilesByPath(entries);
  // Everything outside DEEP still hangs under its root. DEEP's subfolder A lost its
  // name with DEEP's sector, but A's own sector still names B, and so on down to
  // LEAF.TXT: the branch hangs under A's id, which no surviving entry names.
  FileMap expected = source;
  expected.erase("DEEP/A/B/C/D/E/LEAF.TXT");
  const auto roots = FullScanRoots(entries, image);
  int exact = 0;
  for (const auto& [name, tree] : roots) exact += tree == expected ? 1 : 0;
  EXPECT_EQ(exact, 1);
  const std::string orphan = "?" + std::to_string(a) + "/B/C/D/E/LEAF.TXT";
  ASSERT_EQ(files.count(orphan), 1u);
  const IsoEntry& leaf = files.at(orphan);
  EXPECT_EQ(ReadExtent(image, leaf.extent, leaf.dataLength), source.at("DEEP/A/B/C/D/E/LEAF.TXT"));
}

TEST_F(IsoImageWalk, FullScanReadsFoldersTheSieveMissedFromTheirParentsRecords) {
  const FileMap source = Make("joliet", TreeNames::kLong);
  // Hour 24 in the own entry of DEEP's folders A to E, in both hierarchies: the sieve
  // finds none of them, but DEEP names A, A names B, and so on down to LEAF.TXT.
  const std::set<std::string> chain = {"A", "B", "C", "D", "E"};
  int damaged = 0;
  for (const auto& e : FullScanEntries(volume, IsoNewestPlausibleYear())) {
    if (!e.isDirectory || !chain.count(e.name)) continue;
    volume.WriteBytes(e.extent, 18 + 3, {24});
    ++damaged;
  }
  ASSERT_EQ(damaged, 10);
  std::vector<IsoDirectoryExtent> hits;
  const auto roots = FullScanRoots(FullScanEntries(volume, IsoNewestPlausibleYear(), &hits), image);
  for (const auto& hit : hits) {
    const auto bytes = volume.ReadBack(hit.sector, 1);
    EXPECT_NE(bytes[18 + 3], 24) << "the sieve took a damaged folder at " << hit.sector;
  }
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(RootsHoldingExactly(roots, source), 1);
}

TEST_F(IsoImageWalk, UnreadableDirectorySectorsArePassedOver) {
  const FileMap source = Make("iso", TreeNames::kIsoLevel1);
  // The MANY directory takes two sectors: losing its second sector loses only the files
  // listed there, in the Quick Scan and in the Full Scan, which finds MANY's first
  // sector and reads on past the failed one.
  const auto clean = FullScanEntries(volume, IsoNewestPlausibleYear());
  u32 many = 0;
  u32 manySize = 0;
  for (const auto& e : clean) {
    if (e.isDirectory && e.name == "MANY") {
      many = e.extent;
      manySize = e.dataLength;
    }
  }
  ASSERT_GT(manySize, 2048u);
  volume.unreadable = {many + 1};
  QuickScan scan = RunQuickScan(volume, 0);
  ASSERT_EQ(scan.listing, 0);
  const auto roots = FullScanRoots(FullScanEntries(volume, IsoNewestPlausibleYear()), image);
  ASSERT_EQ(roots.size(), 1u);
  const struct {
    const char* scan;
    FileMap found;
  } scans[] = {{"Quick Scan", FilesBelow(FilesByPath(scan.entries), "", image)}, {"Full Scan", roots.begin()->second}};
  for (const auto& [name, found] : scans) {
    SCOPED_TRACE(name);
    int manyFiles = 0;
    for (const auto& [path, bytes] : found) {
      EXPECT_EQ(bytes, source.at(path)) << path;
      manyFiles += path.rfind("MANY/", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(manyFiles, 0);
    EXPECT_LT(manyFiles, 80);
    EXPECT_EQ(found.size(), source.size() - 80 + manyFiles);
  }
}

}  // namespace
