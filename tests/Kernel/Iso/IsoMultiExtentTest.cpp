// Files recorded in several sections (ISO9660 level 3: consecutive records of one
// identifier, each but the last flagged multi-extent), over small hand-made images in
// the emulated drive: a table of directory layouts, each listed by both Quick Scans
// and by the Full Scan, every file written out and read through its stream and
// compared byte for byte; and the same after the reader's state went through a
// scan-result record. A whole run is one file, dated as its last record; a broken
// one is listed record by record, as each record alone gives it, date included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/IFileSystem.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Iso/IsoConstants.h"
#include "Kernel/Iso/IsoDate.h"
#include "Kernel/Iso/IsoHierarchyRebuilder.h"
#include "Kernel/Iso/IsoTestImages.h"
#include "Kernel/Iso/IsoTrackReader.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/support/NamedFiles.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;
using testsupport::ScratchDir;

constexpr u32 kSector = iso::kSectorSize;
constexpr u8 kMore = iso::kDrFlagMultiExtent;
constexpr u8 kAssociated = iso::kDrFlagAssociated;
// The day of the month HandImage dates its records with.
constexpr u8 kRecordDay = 6;

// Where the image puts things. Each hierarchy's root takes three sectors; file data
// goes from kDataStart on, or into a low region before it.
constexpr u32 kMediumSectors = 140;
constexpr u32 kIsoPathTable = 19;
constexpr u32 kJolietPathTable = 20;
constexpr u32 kIsoRoot = 22;
constexpr u32 kJolietRoot = 26;
constexpr u32 kRootSectors = 3;
constexpr u32 kLowStart = 30;
constexpr u32 kDataStart = 50;

// Where a record's data lies: right after the previous record's, two sectors further
// on, in the low region (before everything placed so far), past the medium's end, or
// from the last sector ISO9660 can address (its data then runs past that sector).
enum class Place { kFollow, kApart, kLow, kOffMedium, kLastAddressable };

struct Rec {
  const char* name;  // ISO9660 spelling; Joliet's is the same in lower case
  u32 bytes;
  bool more = false;  // the multi-extent flag
  Place place = Place::kFollow;
  bool nextDirectorySector = false;  // the record opens the directory's next sector
  bool folder = false;
  u8 day = kRecordDay;      // of May 2024, the record's date
  bool associated = false;  // the associated-file flag
};

struct Case {
  const char* title;
  std::vector<Rec> records;
  // What is listed: a name and the records whose data it holds, in order.
  std::vector<std::pair<std::string, std::vector<int>>> files;
  // Sectors of each root directory (0 to 2) that cannot be read.
  std::vector<u32> unreadableDirectorySectors;
};

Rec More(const char* name, u32 bytes, Place place = Place::kFollow) { return {name, bytes, true, place}; }
Rec Last(const char* name, u32 bytes, Place place = Place::kFollow) { return {name, bytes, false, place}; }
Rec OnNextSector(Rec rec) {
  rec.nextDirectorySector = true;
  return rec;
}
Rec Folder(const char* name) { return {name, kSector, false, Place::kFollow, false, true}; }
Rec Dated(Rec rec, u8 day) {
  rec.day = day;
  return rec;
}
Rec Associated(Rec rec) {
  rec.associated = true;
  return rec;
}

const Case kCases[] = {
    {"ContiguousChain", {More("HUGE.BIN", 3 * kSector), Last("HUGE.BIN", 5000)}, {{"HUGE.BIN", {0, 1}}}},
    {"ChainApart",
     {More("HUGE.BIN", 2 * kSector), More("HUGE.BIN", 2 * kSector, Place::kApart), Last("HUGE.BIN", 777, Place::kApart)},
     {{"HUGE.BIN", {0, 1, 2}}}},
    {"ChainRunningBackwards", {More("HUGE.BIN", 2 * kSector), Last("HUGE.BIN", 3000, Place::kLow)}, {{"HUGE.BIN", {0, 1}}}},
    {"ChainAcrossDirectorySectors",
     {More("HUGE.BIN", kSector), OnNextSector(More("HUGE.BIN", 2 * kSector)), Last("HUGE.BIN", 100)},
     {{"HUGE.BIN", {0, 1, 2}}}},
    {"FileAfterChain",
     {More("HUGE.BIN", kSector), Last("HUGE.BIN", 10), Last("NEXT.DAT", 3000)},
     {{"HUGE.BIN", {0, 1}}, {"NEXT.DAT", {2}}}},
    {"ChainAfterFileOfAnotherName",
     {Last("FIRST.DAT", 3000), More("HUGE.BIN", 2 * kSector), Last("HUGE.BIN", 20)},
     {{"FIRST.DAT", {0}}, {"HUGE.BIN", {1, 2}}}},
    {"TwoChainsSideBySide",
     {More("HUGE.BIN", kSector), Last("HUGE.BIN", 1), More("OTHER.BIN", kSector, Place::kApart), Last("OTHER.BIN", 4096)},
     {{"HUGE.BIN", {0, 1}}, {"OTHER.BIN", {2, 3}}}},
    // 54,305 bytes in seven records of 8 KiB extents, as some writers record files.
    {"SevenSectionsOf8KiB",
     {More("SMALL.BIN", 8192), More("SMALL.BIN", 8192), More("SMALL.BIN", 8192), More("SMALL.BIN", 8192),
      More("SMALL.BIN", 8192), More("SMALL.BIN", 8192), Last("SMALL.BIN", 5153)},
     {{"SMALL.BIN", {0, 1, 2, 3, 4, 5, 6}}}},
    // Broken runs: every record that lists on its own lists so, and nothing more.
    {"DirectorySectorUnreadableInChain",
     {More("HUGE.BIN", kSector), OnNextSector(More("HUGE.BIN", kSector)), OnNextSector(Last("HUGE.BIN", 500))},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {2}}},
     {1}},
    // A run broken after its first record stays broken to its last: the records after
    // the lost one are parts, however many of them make a run among themselves.
    {"DirectorySectorUnreadableAfterTheFirstSection",
     {More("HUGE.BIN", kSector), OnNextSector(More("HUGE.BIN", kSector, Place::kLow)),
      OnNextSector(More("HUGE.BIN", kSector)), Last("HUGE.BIN", 500)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {2}}, {"HUGE.BIN", {3}}},
     {1}},
    {"DirectorySectorUnreadableBeforeThreeSections",
     {More("HUGE.BIN", kSector), OnNextSector(More("HUGE.BIN", kSector, Place::kLow)),
      OnNextSector(More("HUGE.BIN", kSector)), More("HUGE.BIN", kSector), Last("HUGE.BIN", 500)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {2}}, {"HUGE.BIN", {3}}, {"HUGE.BIN", {4}}},
     {1}},
    {"LastRecordMissing",
     {More("HUGE.BIN", kSector), More("HUGE.BIN", kSector), Last("NEXT.DAT", 100)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {1}}, {"NEXT.DAT", {2}}}},
    {"LastRecordMissingAtTheEnd",
     {Last("FIRST.DAT", 10), More("HUGE.BIN", kSector), More("HUGE.BIN", 100)},
     {{"FIRST.DAT", {0}}, {"HUGE.BIN", {1}}, {"HUGE.BIN", {2}}}},
    {"SectionOutsideTheMedium",
     {More("HUGE.BIN", kSector), More("HUGE.BIN", kSector, Place::kOffMedium), Last("HUGE.BIN", 100)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {2}}}},
    // Held within the 2^32 sectors ISO9660 can address, whether the medium's size is
    // known or not (IsoMultiExtentUnknownMediumSize).
    {"SectionPastTheAddressableSectors",
     {More("HUGE.BIN", kSector), More("HUGE.BIN", 2 * kSector, Place::kLastAddressable), Last("HUGE.BIN", 100)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {2}}}},
    {"FirstSectionOutsideTheMedium",
     {More("HUGE.BIN", kSector, Place::kOffMedium), More("HUGE.BIN", kSector), Last("HUGE.BIN", 100), Last("NEXT.DAT", 9)},
     {{"HUGE.BIN", {1}}, {"HUGE.BIN", {2}}, {"NEXT.DAT", {3}}}},
    {"FolderBetweenSections",
     {More("HUGE.BIN", kSector), Folder("DIR"), Last("HUGE.BIN", 100)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {2}}}},
    // A section that leaves part of its last sector would put a gap inside the file.
    {"SectionEndingInsideASector",
     {More("HUGE.BIN", 3000), Last("HUGE.BIN", 100)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {1}}}},
    // Dates: a whole file's is its last record's, a part's its own record's.
    {"WholeFileDatedAsItsLastRecord",
     {More("HUGE.BIN", 2 * kSector), Dated(Last("HUGE.BIN", 100, Place::kLow), 9)},
     {{"HUGE.BIN", {0, 1}}}},
    {"PartsDatedAsTheirOwnRecords",
     {More("HUGE.BIN", kSector), Dated(More("HUGE.BIN", 3000), 9), Last("HUGE.BIN", 100)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {1}}, {"HUGE.BIN", {2}}}},
    // An associated file and the file it goes with share their identifier, yet are two
    // files: a change of the associated flag ends a run, whole or broken.
    {"AssociatedRecordAfterASection",
     {More("HUGE.BIN", kSector), Associated(Last("HUGE.BIN", 100))},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {1}}}},
    {"SectionAfterAnAssociatedSection",
     {Associated(More("HUGE.BIN", kSector)), Last("HUGE.BIN", 100)},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {1}}}},
    {"AssociatedFileInSectionsBesideItsFile",
     {Associated(More("HUGE.BIN", kSector)), Associated(Last("HUGE.BIN", 100)), More("HUGE.BIN", kSector),
      Last("HUGE.BIN", 200, Place::kApart)},
     {{"HUGE.BIN", {0, 1}}, {"HUGE.BIN", {2, 3}}}},
    {"AssociatedFileInSectionsAfterABrokenRun",
     {More("HUGE.BIN", 3000), More("HUGE.BIN", kSector), Associated(More("HUGE.BIN", kSector)),
      Associated(Last("HUGE.BIN", 100))},
     {{"HUGE.BIN", {0}}, {"HUGE.BIN", {1}}, {"HUGE.BIN", {2, 3}}}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.title; }

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

Bytes JolietIdentifier(const std::string& text) {
  Bytes id;
  for (char c : text) {
    id.push_back(0);
    id.push_back(static_cast<u8>(c));
  }
  return id;
}

// The image of a case, and the bytes of each record's data.
struct CaseImage {
  Bytes image;
  std::vector<Bytes> data;
};

CaseImage BuildImage(const Case& c) {
  isotest::HandImage hand(kMediumSectors);
  hand.PrimaryDescriptor(16, 10, kIsoPathTable, "MULTI");
  hand.JolietDescriptor(17, 10, kJolietPathTable);
  hand.Terminator(18);
  hand.DescriptorRoot(16, kIsoRoot, kRootSectors * kSector);
  hand.DescriptorRoot(17, kJolietRoot, kRootSectors * kSector);
  hand.Put(kIsoPathTable, 0, {1, 0, kIsoRoot, 0, 0, 0, 1, 0, 0, 0});
  hand.Put(kJolietPathTable, 0, {1, 0, kJolietRoot, 0, 0, 0, 1, 0, 0, 0});

  CaseImage made;
  std::vector<u32> extents;
  u32 next = kDataStart;
  u32 low = kLowStart;
  for (size_t i = 0; i < c.records.size(); ++i) {
    const Rec& r = c.records[i];
    const u32 sectors = (r.bytes + kSector - 1) / kSector;
    u32 extent = 0;
    switch (r.place) {
      case Place::kOffMedium: extent = kMediumSectors + 5; break;
      case Place::kLastAddressable: extent = 0xFFFFFFFFu; break;
      case Place::kLow: extent = low; low += sectors; break;
      case Place::kApart: next += 2; [[fallthrough]];
      case Place::kFollow: extent = next; next += sectors; break;
    }
    made.data.push_back(testsupport::PatternBytes(r.bytes, static_cast<u32>(i + 1)));
    if (r.folder) {
      // An empty folder: its own entry and its parent's.
      u32 offset = 0;
      hand.Record(extent, &offset, extent, kSector, true, std::string(1, '\0'));
      hand.Record(extent, &offset, kIsoRoot, kRootSectors * kSector, true, std::string(1, '\1'));
    } else if (r.place != Place::kOffMedium && r.place != Place::kLastAddressable) {
      hand.Put(extent, 0, made.data.back());
    }
    extents.push_back(extent);
  }

  for (const bool joliet : {false, true}) {
    const u32 root = joliet ? kJolietRoot : kIsoRoot;
    u32 sector = root;
    u32 offset = 0;
    hand.Record(sector, &offset, root, kRootSectors * kSector, true, std::string(1, '\0'));
    hand.Record(sector, &offset, root, kRootSectors * kSector, true, std::string(1, '\1'));
    for (size_t i = 0; i < c.records.size(); ++i) {
      const Rec& r = c.records[i];
      if (r.nextDirectorySector) {
        ++sector;
        offset = 0;
      }
      const std::string text = joliet ? Lower(r.name) : std::string(r.name);
      const std::string identifier = r.folder ? text : text + ";1";
      const Bytes id = joliet ? JolietIdentifier(identifier) : Bytes(identifier.begin(), identifier.end());
      const u32 at = offset;
      hand.Record(sector, &offset, extents[i], r.folder ? kSector : r.bytes, r.folder,
                  std::string(id.begin(), id.end()), static_cast<u8>((r.more ? kMore : 0) | (r.associated ? kAssociated : 0)));
      hand.Put(sector, at + iso::kDrDate + 2, {r.day});
    }
  }
  made.image = std::move(hand.bytes);
  return made;
}

// A file as a tree lists it: its name, its size, the bytes written out and the bytes
// its stream gives, and its date.
struct Listed {
  std::string name;
  i64 size;
  Bytes saved;
  Bytes streamed;
  u64 time = 0;
};

// The file time of a record dated day (of May 2024, as HandImage dates records).
u64 TimeOfDay(u8 day) {
  const u8 date[7] = {124, 5, day, 7, 8, 9, 0};
  return IsoDateToFileTime(IsoRecordingDate::FromBytes(date));
}

// Every file directly below folder, written out into out and read through its stream.
std::vector<Listed> ListFiles(const TreeNode* folder, const fs::path& out) {
  std::vector<Listed> files;
  fs::create_directories(out);
  for (const TreeNode* c = folder ? KFileTree::FirstChild(folder) : nullptr; c; c = KFileTree::NextSibling(c)) {
    FileNode* node = c->node;
    if (node->IsDirectory()) continue;
    Listed file{node->name, node->size, {}, {}, node->timeOrStart};
    std::string path = (out / std::to_string(files.size())).string();
    EXPECT_EQ(node->owner->RecoverFile(node, &path), 0) << node->name;
    file.saved = testsupport::ReadWholeFile(path);
    std::unique_ptr<IFileStream> stream(node->owner->OpenFile(node));
    EXPECT_NE(stream, nullptr) << node->name;
    if (stream && node->size > 0) {
      file.streamed.resize(static_cast<size_t>(node->size));
      u64 done = 0;
      EXPECT_EQ(stream->Read(file.streamed.data(), file.streamed.size(), &done), kStreamSuccess) << node->name;
      file.streamed.resize(static_cast<size_t>(done));
    }
    files.push_back(std::move(file));
  }
  return files;
}

const TreeNode* ChildNamed(const TreeNode* folder, const std::string& name) {
  for (const TreeNode* c = folder ? KFileTree::FirstChild(folder) : nullptr; c; c = KFileTree::NextSibling(c)) {
    if (name == c->node->name) return c;
  }
  return nullptr;
}

// "name size" of every file, sorted, for a readable failure.
std::vector<std::string> Shown(const std::vector<Listed>& files) {
  std::vector<std::string> lines;
  for (const Listed& f : files) lines.push_back(f.name + " " + std::to_string(f.size));
  std::sort(lines.begin(), lines.end());
  return lines;
}

class IsoMultiExtent : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    made = BuildImage(c);
    testsupport::WriteWholeFile(image, made.image);
    std::vector<testsupport::BadSectors> bad;
    for (u32 s : c.unreadableDirectorySectors) {
      bad.push_back({kIsoRoot + s, 1});
      bad.push_back({kJolietRoot + s, 1});
    }
    disc.emplace(image, bad);
    ASSERT_TRUE(disc->IsOpen());
  }

  // The files expected in one hierarchy, named as it names them.
  std::vector<Listed> Expected(bool joliet) const {
    std::vector<Listed> files;
    for (const auto& [name, records] : GetParam().files) {
      Listed file{joliet ? Lower(name) : name, 0, {}, {}, TimeOfDay(GetParam().records[records.back()].day)};
      for (int r : records) file.saved.insert(file.saved.end(), made.data[r].begin(), made.data[r].end());
      file.size = static_cast<i64>(file.saved.size());
      file.streamed = file.saved;
      files.push_back(std::move(file));
    }
    return files;
  }

  void ExpectFiles(const std::vector<Listed>& found, bool joliet, const std::string& where) {
    SCOPED_TRACE(where);
    const std::vector<Listed> expected = Expected(joliet);
    ASSERT_EQ(Shown(found), Shown(expected));
    // Each expected file is met once, with its own bytes written out and streamed.
    std::vector<bool> met(expected.size());
    for (const Listed& f : found) {
      bool matched = false;
      for (size_t i = 0; i < expected.size() && !matched; ++i) {
        if (met[i] || f.name != expected[i].name || f.saved != expected[i].saved) continue;
        EXPECT_TRUE(f.streamed == f.saved) << f.name << ": the stream gives other bytes than the save";
        EXPECT_EQ(f.time, expected[i].time) << f.name << " (" << f.size << " bytes) is dated wrongly";
        met[i] = matched = true;
      }
      EXPECT_TRUE(matched) << f.name << " (" << f.size << " bytes) holds wrong bytes";
    }
  }

  IFileSystem* Reader(int type) {
    IFileSystem* reader = factory.CreateFileSystem(type);
    EXPECT_NE(reader, nullptr);
    if (reader) reader->SetVolume(&disc->volume);
    return reader;
  }

  // The reader's state saved and loaded into a new reader of its type.
  IFileSystem* Reloaded(IFileSystem* reader, int type) {
    testsupport::MemoryDataStream saved;
    EXPECT_EQ(reader->Save(&saved), 1);
    IFileSystem* loaded = Reader(type);
    testsupport::MemoryDataStream in(saved.Bytes());
    EXPECT_EQ(loaded->Load(&in), 1);
    EXPECT_EQ(in.BytesRead(), saved.Bytes().size()) << "the state record is read to its end";
    return loaded;
  }

  // The files below a folder of the tree's root (the root itself when none is named).
  std::vector<Listed> FilesOf(IFileSystem* reader, const std::string& folder = "") {
    tree.Clear();
    EXPECT_EQ(reader->BuildTree(&tree), 0);
    const TreeNode* start = folder.empty() ? tree.GetRoot() : ChildNamed(tree.GetRoot(), folder);
    EXPECT_NE(start, nullptr) << folder;
    return ListFiles(start, scratch / ("out" + std::to_string(++outputs)));
  }

  testsupport::EmptiedRegistry registry;
  ScratchDir scratch;
  fs::path image = scratch / "multi.iso";
  CaseImage made;
  std::optional<testsupport::DiscInDrive> disc;
  KFileSystemFactory factory;
  KFileTree tree;
  int outputs = 0;
};

TEST_P(IsoMultiExtent, QuickScanListsEachFileOnce) {
  for (const int type : {kFileSystemIso9660, kFileSystemJoliet}) {
    const bool joliet = type == kFileSystemJoliet;
    IFileSystem* reader = Reader(type);
    ASSERT_EQ(reader->BuildFileList(1), 0);
    ExpectFiles(FilesOf(reader), joliet, joliet ? "Joliet" : "ISO9660");
    ExpectFiles(FilesOf(Reloaded(reader, type)), joliet, joliet ? "Joliet, loaded" : "ISO9660, loaded");
  }
}

TEST_P(IsoMultiExtent, FullScanListsEachFileOnce) {
  IFileSystem* reader = Reader(kFileSystemJoliet);
  const kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(&disc->volume, {reader}, nullptr, 16);
  EXPECT_EQ(outcome.chunksSkipped, 0u);
  IFileSystem* loaded = Reloaded(reader, kFileSystemJoliet);
  for (IFileSystem* scanned : {reader, loaded}) {
    SCOPED_TRACE(scanned == reader ? "scanned" : "loaded");
    ExpectFiles(FilesOf(scanned, "$Root1"), false, "$Root1 (ISO9660)");
    ExpectFiles(FilesOf(scanned, "$Root2"), true, "$Root2 (Joliet)");
  }
}

const Case& CaseTitled(const std::string& title) {
  return *std::find_if(std::begin(kCases), std::end(kCases), [&](const Case& k) { return k.title == title; });
}

// The files of each hierarchy by the parent the walk gives them: both Quick Scans and
// the Full Scan over volume, told the medium has mediumSectors sectors (0: unknown).
std::vector<std::pair<std::string, std::vector<IsoEntry>>> WalkEachHierarchy(testsupport::TestImageVolume& volume,
                                                                             u64 mediumSectors) {
  std::vector<std::pair<std::string, std::vector<IsoEntry>>> walks;
  for (const int joliet : {0, 1}) {
    isotest::EntryCollector quick;
    i32 counter = 0;
    KIsoTrackReader reader(&volume, joliet, mediumSectors, &quick, nullptr, &counter);
    EXPECT_EQ(reader.ReadDescriptors(1), 0);
    EXPECT_EQ(reader.ListDirectories(), 0);
    walks.push_back({joliet ? "Quick Scan, Joliet" : "Quick Scan, ISO9660", quick.entries});
  }
  std::vector<IsoDirectoryExtent> hits;
  isotest::FullScanEntries(volume, IsoNewestPlausibleYear(), &hits);
  isotest::EntryCollector full;
  KIsoHierarchyRebuilder(&volume, mediumSectors, &full).Rebuild(hits);
  for (const u32 root : {kIsoRoot, kJolietRoot}) {
    std::vector<IsoEntry> below;
    std::copy_if(full.entries.begin(), full.entries.end(), std::back_inserter(below),
                 [&](const IsoEntry& e) { return e.parentId == root; });
    walks.push_back({root == kIsoRoot ? "Full Scan, ISO9660" : "Full Scan, Joliet", below});
  }
  return walks;
}

// Every walk lists the files of the given records, each alone, and nothing more.
void ExpectRecordsAlone(const std::vector<std::pair<std::string, std::vector<IsoEntry>>>& walks,
                        const fs::path& image, const CaseImage& made, const std::vector<int>& records) {
  for (const auto& [walk, entries] : walks) {
    SCOPED_TRACE(walk);
    std::vector<Bytes> files;
    for (const IsoEntry& e : entries) {
      if (e.isDirectory) continue;
      EXPECT_TRUE(e.sections.empty()) << e.name << " is shown whole";
      files.push_back(isotest::ReadEntryData(image, e));
    }
    std::sort(files.begin(), files.end());
    std::vector<Bytes> expected;
    for (int r : records) expected.push_back(made.data[r]);
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(files == expected) << files.size() << " files";
  }
}

// A volume that fails the read of a directory sector (the drive's volume gives zeros
// instead) breaks a run crossing that sector just the same, in both walks: the
// records on either side are listed each alone.
TEST(IsoMultiExtentFailedRead, BreaksTheRunCrossingTheSector) {
  const CaseImage made = BuildImage(CaseTitled("DirectorySectorUnreadableInChain"));
  ScratchDir scratch;
  const fs::path image = scratch / "multi.iso";
  testsupport::WriteWholeFile(image, made.image);
  testsupport::TestImageVolume volume(image);
  volume.unreadable = {kIsoRoot + 1, kJolietRoot + 1};
  ExpectRecordsAlone(WalkEachHierarchy(volume, volume.SectorCount()), image, made, {0, 2});
}

// When the medium's size is unknown, a section is still held within the 2^32 sectors
// ISO9660 can address: one that runs past them breaks its run in both walks.
TEST(IsoMultiExtentUnknownMediumSize, ASectionPastTheAddressableSectorsBreaksTheRun) {
  const CaseImage made = BuildImage(CaseTitled("SectionPastTheAddressableSectors"));
  ScratchDir scratch;
  const fs::path image = scratch / "multi.iso";
  testsupport::WriteWholeFile(image, made.image);
  testsupport::TestImageVolume volume(image);
  ExpectRecordsAlone(WalkEachHierarchy(volume, 0), image, made, {0, 2});
}

INSTANTIATE_TEST_SUITE_P(Layouts, IsoMultiExtent, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.title); });

}  // namespace
