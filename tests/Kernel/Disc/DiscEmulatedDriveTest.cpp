// The disc object end to end: a mixed-mode disc made at test time (a data track with
// an ISO9660 + Joliet file system from genisoimage, then two audio tracks of PCM the
// test writes) in the emulated drive, read through the engine's optical volume with
// the engine's own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Kernel/Engine/EngineObjects.h"
#include "Kernel/Disc/DiscFakes.h"
#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/Disc/WavHeader.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileSystem/KFileSystemRegistry.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Iso/IsoFileSystem.h"
#include "Kernel/Volume/CdVolume.h"
#include "Kernel/support/EmulatedDrive.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using disctest::ChildNamed;
using disctest::Shape;
using testsupport::ReadWholeFile;
using testsupport::ScratchDir;
using Bytes = std::vector<uint8_t>;

constexpr u32 kRaw = 2352;

// The files of the data track, by path; folders nest three deep, and one name is
// longer than ISO9660 allows.
const std::vector<std::pair<std::string, size_t>> kFiles = {
    {"empty.txt", 0},
    {"one.bin", 1},
    {"sector.bin", 2048},
    {"docs/readme.txt", 5000},
    {"docs/A file with a rather long name.data", 70000},
    {"docs/deep/big.bin", 200001},
    {"docs/deep/small.bin", 300},
    {"music/notes.txt", 4096},
};
// The audio tracks' PCM: 17 sectors (one chunk of 16 and one of 1) and 40 sectors.
const u32 kAudioSectors[] = {17, 40};

// ORVANE_CDROM0 names the cue sheet for the life of the object.
class EmulatedDisc {
 public:
  explicit EmulatedDisc(const fs::path& cue) { setenv("ORVANE_CDROM0", cue.c_str(), 1); }
  ~EmulatedDisc() { unsetenv("ORVANE_CDROM0"); }
};

struct Track {
  int number;
  std::string mode;
  i64 start;
  i64 sectors;
};

// Files below a tree node, by path, as the tree shows them.
void CollectFiles(const TreeNode* folder, const std::string& prefix,
                  std::map<std::string, FileNode*>* files) {
  for (const TreeNode* c = folder->firstChild; c; c = c->nextSibling) {
    const std::string path = prefix + c->node->name;
    if (c->node->attributes & kNodeAttrDirectory) {
      CollectFiles(c, path + "/", files);
    } else {
      (*files)[path] = c->node;
    }
  }
}

class DiscEmulatedDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::HaveTools({"genisoimage", "python3"})) {
      ORVANE_SKIP_WITHOUT_TOOLS("genisoimage or python3 missing");
    }
    Registry().DestroyAll();
    const fs::path source = scratch / "source";
    for (size_t i = 0; i < kFiles.size(); ++i) {
      const fs::path path = source / kFiles[i].first;
      fs::create_directories(path.parent_path());
      contents[kFiles[i].first] = testsupport::PatternBytes(kFiles[i].second, static_cast<u32>(i + 7));
      testsupport::WriteWholeFile(path, contents[kFiles[i].first]);
    }
    const fs::path iso = scratch / "data.iso";
    ASSERT_EQ(testsupport::RunCommand("'" + testsupport::FixturePath("make-iso-image.sh").string() +
                                      "' joliet '" + source.string() + "' '" + iso.string() + "'"),
              0);
    // The engine reads the data track's user bytes only, so the raw sectors need no
    // EDC and ECC, which are slow to make.
    std::string command = "python3 '" + testsupport::FixturePath("make_cue_bin.py").string() +
                          "' --no-ecc --out-dir '" + scratch.path().string() + "' --name disc --iso '" +
                          iso.string() + "'";
    for (size_t i = 0; i < std::size(kAudioSectors); ++i) {
      pcm.push_back(testsupport::PatternBytes(kAudioSectors[i] * kRaw, static_cast<u32>(100 + i)));
      const fs::path file = scratch / ("track" + std::to_string(i) + ".pcm");
      testsupport::WriteWholeFile(file, pcm.back());
      command += " --audio '" + file.string() + "'";
    }
    command += " > '" + (scratch / "tracks.txt").string() + "'";
    ASSERT_EQ(testsupport::RunCommand(command), 0);

    const Bytes listing = ReadWholeFile(scratch / "tracks.txt");
    std::istringstream lines(std::string(listing.begin(), listing.end()));
    Track t;
    while (lines >> t.number >> t.mode >> t.start >> t.sectors) tracks.push_back(t);
    ASSERT_EQ(tracks.size(), 3u);
    ASSERT_EQ(tracks[0].mode, "MODE1/2352");
    ASSERT_EQ(tracks[1].mode, "AUDIO");
    ASSERT_EQ(tracks[1].sectors, 17);
    binFrames = ReadWholeFile(scratch / "disc.bin").size() / kRaw;
  }
  void TearDown() override { Registry().DestroyAll(); }
  static KFileSystemRegistry& Registry() { return EngineObjects::FileSystemRegistry(); }

  // The volume over drive 0, as the device list opens it, named "D:".
  void OpenVolume() {
    disc.emplace(scratch / "disc.cue");
    DeviceRecord record = testsupport::OpticalDriveRecord(binFrames);
    record.drive = "D:";
    ASSERT_EQ(volume.Open(&record, 0), 1);
  }
  KCdDiscFileSystem* NewDisc() {
    auto* made = dynamic_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(8));
    EXPECT_NE(made, nullptr);
    if (made) made->SetVolume(&volume);
    return made;
  }
  // The Full Scan pass of the scanning dialog: chunks of 16 sectors to the end of the
  // medium, then the end of the scan, the listing and the tree.
  void FullScan(KCdDiscFileSystem* d, KFileTree* tree) {
    const kernel::SectorPassOutcome outcome = kernel::ScanWholeMedium(&volume, {d}, nullptr, 16);
    ASSERT_GT(outcome.chunksScanned, 0u);
    EXPECT_GT(outcome.stats.counts[kStatIsoRecords], 0u);
    ASSERT_EQ(d->BuildFileList(0), 0);
    ASSERT_EQ(d->BuildTree(tree), 0);
  }
  // Writes each file through its reader into a fresh folder and compares it with
  // what the test put on the disc.
  void ExpectRecovered(const std::map<std::string, FileNode*>& files, const std::string& what) {
    ScratchDir out;
    int n = 0;
    for (const auto& [path, node] : files) {
      SCOPED_TRACE(what + ": " + path);
      ASSERT_TRUE(contents.count(path)) << "not on the disc";
      std::string destination = BuildDestinationPath(out.path().string(), (std::to_string(n++) + node->name).c_str());
      ASSERT_EQ(node->owner->RecoverFile(node, &destination), 0);
      EXPECT_EQ(ReadWholeFile(destination), contents[path]);
    }
  }

  // The same for files whose names are not the source's (ISO9660 names): each must
  // equal one of the files put on the disc.
  void ExpectRecoveredAsSomeSource(const std::map<std::string, FileNode*>& files,
                                   const std::string& what) {
    ScratchDir out;
    int n = 0;
    for (const auto& [path, node] : files) {
      SCOPED_TRACE(what + ": " + path);
      std::string destination = BuildDestinationPath(out.path().string(), (std::to_string(n++) + node->name).c_str());
      ASSERT_EQ(node->owner->RecoverFile(node, &destination), 0);
      const Bytes got = ReadWholeFile(destination);
      bool matches = false;
      for (const auto& entry : contents) matches |= !got.empty() && entry.second == got;
      EXPECT_TRUE(matches);
    }
  }
  // The source paths of the files with data, sorted, leaving out those under skip.
  static std::vector<std::string> SourcePaths(const std::string& skip = "") {
    std::vector<std::string> paths;
    for (const auto& [path, size] : kFiles) {
      if (size > 0 && (skip.empty() || path.rfind(skip, 0) != 0)) paths.push_back(path);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
  }
  // After a Full Scan: the hierarchies the ISO reader rebuilt (ISO9660 and Joliet),
  // each as its files by path, from the reader's root under the drive's root.
  static std::vector<std::map<std::string, FileNode*>> RebuiltHierarchies(const KFileTree& tree) {
    std::vector<std::map<std::string, FileNode*>> hierarchies;
    const TreeNode* reader = nullptr;
    for (const TreeNode* c = tree.GetRoot()->firstChild; c; c = c->nextSibling) {
      if ((c->node->attributes & kNodeAttrReaderRoot) && (c->node->status & 0x20)) reader = c;
    }
    EXPECT_NE(reader, nullptr) << Shape(tree.GetRoot());
    for (const TreeNode* h = reader ? reader->firstChild : nullptr; h; h = h->nextSibling) {
      hierarchies.emplace_back();
      CollectFiles(h, "", &hierarchies.back());
    }
    return hierarchies;
  }
  static std::vector<std::string> Keys(const std::map<std::string, FileNode*>& files) {
    std::vector<std::string> keys;
    for (const auto& entry : files) keys.push_back(entry.first);
    return keys;
  }

  ScratchDir scratch;
  std::map<std::string, Bytes> contents;
  std::vector<Bytes> pcm;
  std::vector<Track> tracks;
  u64 binFrames = 0;
  std::optional<EmulatedDisc> disc;
  KCdVolume volume;
  KFileSystemFactory factory;
};

TEST_F(DiscEmulatedDriveTest, QuickScanListsTracksAndBothHierarchiesUnderTheDataTrack) {
  OpenVolume();
  KCdDiscFileSystem* d = NewDisc();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->BuildFileList(-1), 0);
  KFileTree tree;
  ASSERT_EQ(d->BuildTree(&tree), 0);
  const TreeNode* root = tree.GetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(std::string(root->node->name).rfind("(D:) ", 0), 0u) << root->node->name;

  // Root: the audio folder and the data track's folder; the empty "Lost Files" went.
  std::vector<std::string> top;
  for (const TreeNode* c = root->firstChild; c; c = c->nextSibling) top.push_back(c->node->name);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"Audio Tracks", "Track01"}));
  const TreeNode* audio = ChildNamed(root, "Audio Tracks");
  EXPECT_EQ(Shape(audio), "Audio Tracks{AudioTrack02.cda;AudioTrack03.cda}");
  // Sizes as the table of contents gives the tracks: up to the next track's start,
  // so track 2 also holds track 3's two-second pregap.
  EXPECT_EQ(ChildNamed(audio, "AudioTrack02.cda")->node->size, i64{17 + 150} * kRaw);
  EXPECT_EQ(ChildNamed(audio, "AudioTrack03.cda")->node->size, i64{40} * kRaw);

  // Track01 holds the ISO9660 tree and the Joliet tree, their roots marked by source.
  const TreeNode* track = ChildNamed(root, "Track01");
  ASSERT_NE(track, nullptr);
  std::map<u16, const TreeNode*> bySource;
  for (const TreeNode* c = track->firstChild; c; c = c->nextSibling) {
    EXPECT_TRUE(c->node->attributes & kNodeAttrReaderRoot);
    bySource[c->node->status & 0x30] = c;
  }
  ASSERT_EQ(bySource.size(), 2u);
  ASSERT_TRUE(bySource.count(0x10) && bySource.count(0x20));
  EXPECT_EQ(dynamic_cast<KIsoFileSystem*>(bySource[0x10]->node->owner)->IsJoliet(), 0);
  EXPECT_EQ(dynamic_cast<KIsoFileSystem*>(bySource[0x20]->node->owner)->IsJoliet(), 1);

  // Joliet names are the source's; every file with data comes back byte for byte
  // through both hierarchies (files of size 0 have no tree node).
  std::map<std::string, FileNode*> joliet;
  CollectFiles(bySource[0x20], "", &joliet);
  EXPECT_EQ(Keys(joliet), SourcePaths());
  ExpectRecovered(joliet, "Joliet");

  std::map<std::string, FileNode*> iso;
  CollectFiles(bySource[0x10], "", &iso);
  EXPECT_EQ(iso.size(), SourcePaths().size());
  EXPECT_TRUE(iso.count("DOCS/DEEP/BIG.BIN"));
  ExpectRecoveredAsSomeSource(iso, "ISO9660");
}

TEST_F(DiscEmulatedDriveTest, AudioTracksAreWrittenAsWavOfTheSourcePcm) {
  OpenVolume();
  KCdDiscFileSystem* d = NewDisc();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->BuildFileList(-1), 0);
  KFileTree tree;
  ASSERT_EQ(d->BuildTree(&tree), 0);
  const TreeNode* audio = ChildNamed(tree.GetRoot(), "Audio Tracks");
  ScratchDir out;
  for (size_t i = 0; i < 2; ++i) {
    const std::string name = "AudioTrack0" + std::to_string(i + 2) + ".cda";
    SCOPED_TRACE(name);
    FileNode* node = ChildNamed(audio, name)->node;
    std::string path = BuildDestinationPath(out.path().string(), name.c_str());
    ASSERT_EQ(node->owner->RecoverFile(node, &path), 0);
    EXPECT_EQ(path, (out / (name + ".wav")).string());
    // The source PCM, then silence to the track's end in the table of contents (the
    // next track's pregap).
    const Bytes wav = ReadWholeFile(path);
    ASSERT_EQ(wav.size(), kWavHeaderBytes + static_cast<u64>(node->size));
    ASSERT_GE(static_cast<u64>(node->size), pcm[i].size());
    const auto header = MakeWavHeader(static_cast<u32>(node->size));
    EXPECT_TRUE(std::equal(header.begin(), header.end(), wav.begin()));
    const auto data = wav.begin() + kWavHeaderBytes;
    EXPECT_TRUE(std::equal(pcm[i].begin(), pcm[i].end(), data));
    EXPECT_TRUE(std::all_of(data + static_cast<std::ptrdiff_t>(pcm[i].size()), wav.end(),
                            [](u8 b) { return b == 0; }));
  }
}

TEST_F(DiscEmulatedDriveTest, SavedQuickScanRestoresTheSameTree) {
  OpenVolume();
  KCdDiscFileSystem* d = NewDisc();
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->BuildFileList(-1), 0);
  KFileTree before;
  ASSERT_EQ(d->BuildTree(&before), 0);
  testsupport::MemoryDataStream stream;
  ASSERT_EQ(d->Save(&stream), 1);

  KCdDiscFileSystem* restored = NewDisc();
  ASSERT_NE(restored, nullptr);
  testsupport::MemoryDataStream saved(stream.Bytes());
  ASSERT_EQ(restored->Load(&saved), 1);
  EXPECT_EQ(saved.BytesRead(), stream.Bytes().size());
  KFileTree after;
  ASSERT_EQ(restored->BuildTree(&after), 0);
  EXPECT_EQ(Shape(after.GetRoot(), true), Shape(before.GetRoot(), true));

  // The restored readers write files and tracks as the scanned ones did.
  std::map<std::string, FileNode*> files;
  for (const TreeNode* c = ChildNamed(after.GetRoot(), "Track01")->firstChild; c; c = c->nextSibling) {
    if (c->node->status & 0x20) CollectFiles(c, "", &files);
  }
  EXPECT_EQ(files.size(), 7u);
  ExpectRecovered(files, "restored Joliet");
  FileNode* track = ChildNamed(ChildNamed(after.GetRoot(), "Audio Tracks"), "AudioTrack02.cda")->node;
  ScratchDir out;
  std::string path = (out / "t").string();
  ASSERT_EQ(track->owner->RecoverFile(track, &path), 0);
  const Bytes wav = ReadWholeFile(path);
  ASSERT_EQ(wav.size(), kWavHeaderBytes + static_cast<u64>(track->size));
  EXPECT_TRUE(std::equal(pcm[0].begin(), pcm[0].end(), wav.begin() + kWavHeaderBytes));
}

TEST_F(DiscEmulatedDriveTest, FullScanFindsTheDirectoriesAndRecoversEveryFile) {
  OpenVolume();
  KCdDiscFileSystem* d = NewDisc();
  ASSERT_NE(d, nullptr);
  KFileTree tree;
  FullScan(d, &tree);
  const TreeNode* root = tree.GetRoot();
  ASSERT_NE(root, nullptr);

  // The Joliet reader's result hangs under the drive's root, with both hierarchies
  // it rebuilt from the directories it found: ISO9660 names and Joliet names.
  const auto hierarchies = RebuiltHierarchies(tree);
  ASSERT_EQ(hierarchies.size(), 2u) << Shape(root);
  const bool jolietFirst = Keys(hierarchies[0]) == SourcePaths();
  const auto& joliet = hierarchies[jolietFirst ? 0 : 1];
  const auto& iso = hierarchies[jolietFirst ? 1 : 0];
  EXPECT_EQ(Keys(joliet), SourcePaths()) << Shape(root);
  EXPECT_EQ(iso.size(), SourcePaths().size()) << Shape(root);
  EXPECT_TRUE(iso.count("DOCS/DEEP/SMALL.BIN")) << Shape(root);
  ExpectRecovered(joliet, "Full Scan, Joliet");
  ExpectRecoveredAsSomeSource(iso, "Full Scan, ISO9660");
}

TEST_F(DiscEmulatedDriveTest, FullScanPastAnUnreadableDirectoryRecoversTheRest) {
  // The Joliet folder "docs/deep": the sector of the image whose directory records
  // name "small.bin" in UCS-2 (big-endian, as Joliet records it). The data track
  // begins at sector 0, so its place in the image is its sector on the disc.
  const Bytes image = ReadWholeFile(scratch / "data.iso");
  std::string ucs2;
  for (char c : std::string("small.bin")) ucs2 += std::string{'\0', c};
  const std::string text(image.begin(), image.end());
  const size_t at = text.find(ucs2);
  ASSERT_NE(at, std::string::npos);
  const u64 deepSector = at / 2048;
  ASSERT_GT(deepSector, 16u);

  // A ddrescue mapfile beside the .bin: that one sector was never read.
  testsupport::WriteWholeFile(scratch / "disc.bin.map",
                              testsupport::DdrescueMapText(binFrames * kRaw, {{deepSector, 1}}, kRaw));
  OpenVolume();
  Bytes sector(2048, 0x55);
  ASSERT_EQ(volume.ReadSectors(deepSector, sector.data(), 1), 0);
  ASSERT_TRUE(std::all_of(sector.begin(), sector.end(), [](u8 b) { return b == 0; }));

  KCdDiscFileSystem* d = NewDisc();
  ASSERT_NE(d, nullptr);
  KFileTree tree;
  FullScan(d, &tree);
  // The Joliet hierarchy lost the damaged folder's files; everything else in it is
  // recovered, and the ISO9660 hierarchy, whose folder was readable, still has all.
  const auto hierarchies = RebuiltHierarchies(tree);
  ASSERT_EQ(hierarchies.size(), 2u) << Shape(tree.GetRoot());
  const bool jolietFirst = hierarchies[0].count("one.bin") > 0;
  const auto& joliet = hierarchies[jolietFirst ? 0 : 1];
  const auto& iso = hierarchies[jolietFirst ? 1 : 0];
  EXPECT_EQ(Keys(joliet), SourcePaths("docs/deep/")) << Shape(tree.GetRoot());
  ExpectRecovered(joliet, "damaged Full Scan, Joliet");
  EXPECT_EQ(iso.size(), SourcePaths().size()) << Shape(tree.GetRoot());
  ExpectRecoveredAsSomeSource(iso, "damaged Full Scan, ISO9660");
}

}  // namespace
