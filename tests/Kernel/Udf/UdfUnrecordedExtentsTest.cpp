// Files some of whose runs are recorded as extents of type 1 (allocated, not recorded)
// or type 2 (neither allocated nor recorded), as a writer records a sparse file: such a
// run holds none of the file's bytes, whatever blocks its descriptor names, and reads
// as zeros of its length. Images from the fixture generator (--hole) over the sample
// tree and two files of three runs each, through the emulated drive with the blocks of
// every type 1 run unreadable: each scan lists every file at its size, saves it as
// its source with the holes' runs zeroed, reads it so through its stream across every
// seam between runs, and does so again after its state is saved and loaded; and no
// save or stream read fails a read of the drive or hears of zeros. A sector lost
// beside a hole is the only zeros a save hears of. And the Full Scan still refuses an
// entry that counts fewer blocks recorded than its size needs and names no hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "Kernel/Volume/BetweenReads.h"
#include "Kernel/Volume/ReadJob.h"
#include "Kernel/support/HeardZeros.h"
#include "Kernel/support/NamedFiles.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;
using Files = std::map<std::string, Bytes>;
using testsupport::ScratchDir;

constexpr u64 kSector = 2048;
// Every image is cut into runs of this many bytes (--max-extent).
constexpr u64 kRun = 4096;

// The sample tree and two files of three runs: 12 KiB of three whole runs, and 9000
// bytes whose last run holds 808.
udftest::SourceTree HoleTree() {
  udftest::SourceTree tree = udftest::SampleTree();
  tree.files["sparse/twelve.bin"] = testsupport::PatternBytes(12288, 6);
  tree.files["sparse/odd.bin"] = testsupport::PatternBytes(9000, 7);
  return tree;
}

// The generator's image of HoleTree with options, made once per program.
fs::path HoleImage(const std::string& options) {
  static ScratchDir folder;
  static std::map<std::string, fs::path> images;
  const auto found = images.find(options);
  if (found != images.end()) return found->second;
  const fs::path source = folder / "source";
  if (!fs::exists(source)) udftest::WriteSourceTree(source, HoleTree());
  const fs::path image = folder / ("holes-" + std::to_string(images.size()) + ".img");
  if (!udftest::MakeGeneratedImage(source, image, options)) return {};
  images[options] = image;
  return image;
}

// A hole as the generator takes it: "PATH:RUN:TYPE[:BLOCK]", RUN a number or "all".
struct Hole {
  std::string path;
  int run;  // -1 for every run
};

Hole ParseHole(const std::string& text) {
  const size_t first = text.find(':');
  const size_t second = text.find(':', first + 1);
  const std::string run = text.substr(first + 1, second - first - 1);
  return {text.substr(0, first), run == "all" ? -1 : std::stoi(run)};
}

struct Row {
  const char* name;
  const char* options;
  std::vector<const char*> holes;

  std::string Options() const {
    std::string all = std::string(options) + " --max-extent " + std::to_string(kRun);
    for (const char* hole : holes) all += std::string(" --hole ") + hole;
    return all;
  }
  // The files as the image records them: the source, each hole's run zeros.
  Files Expected() const {
    Files files = HoleTree().files;
    for (const char* text : holes) {
      const Hole hole = ParseHole(text);
      Bytes& bytes = files.at(hole.path);
      const u64 from = hole.run < 0 ? 0 : static_cast<u64>(hole.run) * kRun;
      const u64 to = hole.run < 0 ? bytes.size() : std::min<u64>(from + kRun, bytes.size());
      std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to), 0);
    }
    return files;
  }
  std::set<std::string> HoledPaths() const {
    std::set<std::string> paths;
    for (const char* text : holes) paths.insert(ParseHole(text).path);
    return paths;
  }
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.Options(); }

// odd.bin's first run, twelve.bin's middle one, and the last, short runs of a.bin
// (904 bytes) and big.dat (368 bytes of 18 runs); then each form of entry and of
// descriptor area, whole files, and descriptors that name blocks past the medium's
// end (block 0xFFFFFF: 32 GiB).
const Row kRows[] = {
    {"ShortType2", "--vat none", {"sparse/odd.bin:0:2", "sparse/twelve.bin:1:2", "a.bin:1:2", "sub/deeper/big.dat:17:2"}},
    {"ShortType1", "--vat none", {"sparse/odd.bin:0:1", "sparse/twelve.bin:1:1", "a.bin:1:1", "sub/deeper/big.dat:17:1"}},
    {"LongType2", "--vat 200", {"sparse/odd.bin:0:2", "sparse/twelve.bin:1:2", "a.bin:1:2", "sub/deeper/big.dat:17:2"}},
    {"LongType1", "--vat 150", {"sparse/odd.bin:0:1", "sparse/twelve.bin:1:1", "a.bin:1:1", "sub/deeper/big.dat:17:1"}},
    {"ExtendedEntry", "--vat none --efe", {"sparse/twelve.bin:1:2", "sparse/odd.bin:2:1"}},
    // Three descriptors in the entry and three in each block after it: run 1 lies in
    // the entry, runs 5, 10 and 17 in the first, third and last of those blocks.
    {"ContinuedShort", "--vat none --aed 3",
     {"sub/deeper/big.dat:1:2", "sub/deeper/big.dat:5:2", "sub/deeper/big.dat:10:1", "sub/deeper/big.dat:17:2"}},
    // Two and two: run 0 in the entry, runs 2 and 3 fill the first block after it, 16
    // the last.
    {"ContinuedLong", "--vat 200 --efe --aed 2",
     {"sub/deeper/big.dat:0:2", "sub/deeper/big.dat:2:1", "sub/deeper/big.dat:3:2", "sub/deeper/big.dat:16:2"}},
    // Holes only past the entry: its own descriptors name none, though it counts two
    // blocks fewer than its size spans.
    {"HolesOnlyPastTheEntry", "--vat none --aed 3", {"sub/deeper/big.dat:5:2", "sub/deeper/big.dat:17:2"}},
    {"WholeFiles", "--vat none", {"sparse/twelve.bin:all:2", "sparse/odd.bin:all:1", "exact.dat:all:2"}},
    {"PastTheMediumShort", "--vat none", {"sparse/twelve.bin:1:2:0xFFFFFF", "sparse/odd.bin:1:1:0xFFFFFF"}},
    {"PastTheMediumLong", "--vat 200", {"sparse/twelve.bin:1:2:0xFFFFFF", "a.bin:1:1:0xFFFFFF"}},
    // A first run that is a hole naming block 40, where sub/deeper's descriptors lie
    // (see the layout test below): a hole's address is no place of the file's data, so
    // the Full Scan must not take odd.bin, whose entry it meets first, for the folder
    // whose descriptors start there, and lose the folder's files.
    {"FirstRunNamingAFolder", "--vat none", {"sparse/odd.bin:0:2:40"}},
};

// The premise of the row above: sub/deeper's descriptors start at block 40 of the
// partition, and odd.bin's entry lies before the folder's.
TEST(UdfUnrecordedExtentsLayout, TheHoleOfTheFolderRowNamesTheFolder) {
  const fs::path image = HoleImage(kRows[std::size(kRows) - 1].Options());
  ASSERT_FALSE(image.empty());
  const std::vector<udftest::ManifestLine> manifest = udftest::ReadManifest(image);
  constexpr u64 kPartitionStart = 257;
  EXPECT_EQ(udftest::ManifestSectors(manifest, "dirdata", "sub/deeper"), std::vector<u64>{kPartitionStart + 40});
  EXPECT_LT(udftest::ManifestSectors(manifest, "fe", "sparse/odd.bin").at(0),
            udftest::ManifestSectors(manifest, "fe", "sub/deeper").at(0));
}

// "" when got is expected; else where they part, and the bytes from there.
std::string Difference(const Bytes& got, const Bytes& expected) {
  if (got == expected) return "";
  const auto parted = std::mismatch(got.begin(), got.end(), expected.begin(), expected.end());
  const size_t at = static_cast<size_t>(parted.first - got.begin());
  auto show = [at](const Bytes& bytes) {
    std::string text;
    for (size_t i = at; i < std::min(bytes.size(), at + 24); ++i) {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%02x", bytes[i]);
      text += bytes[i] >= 0x20 && bytes[i] < 0x7F ? std::string(1, static_cast<char>(bytes[i])) : std::string("\\x") + hex;
    }
    return text;
  };
  return std::to_string(got.size()) + " bytes (expected " + std::to_string(expected.size()) + "), from byte " +
         std::to_string(at) + " \"" + show(got) + "\" where \"" + show(expected) + "\" belongs";
}

// Reads of 200 bytes through node's stream, each across one seam between runs, and
// the whole file in pieces of 3000.
void ExpectStreamReads(KUdfFileSystem* reader, FileNode* node, const Bytes& expected) {
  std::unique_ptr<IFileStream> stream(reader->OpenFile(node));
  ASSERT_NE(stream, nullptr);
  for (u64 seam = kRun; seam < expected.size(); seam += kRun) {
    const u64 from = seam - 100;
    const u64 to = std::min<u64>(seam + 100, expected.size());
    ASSERT_EQ(stream->Seek(kSeekFromStart, static_cast<i64>(from), nullptr), kStreamSuccess) << seam;
    Bytes got(to - from);
    u64 done = 0;
    EXPECT_EQ(stream->Read(got.data(), got.size(), &done), kStreamSuccess) << seam;
    got.resize(done);
    EXPECT_EQ(Difference(got, Bytes(expected.begin() + static_cast<std::ptrdiff_t>(from),
                                    expected.begin() + static_cast<std::ptrdiff_t>(to))),
              "")
        << "across the seam at " << seam;
  }
  EXPECT_EQ(Difference(udftest::ReadThroughStream(reader, node), expected), "") << "read whole";
}

// The files of expected that reader lists below prefix, as a save reads them: each
// listed at its size and saved as expected, the holed ones also read through their
// streams; in one job, during which the drive fails no read and the window hears of
// no zeros.
void ExpectFilesAsRecorded(KUdfFileSystem* reader, testsupport::DiscInDrive& drive, const std::string& prefix,
                           const Files& expected, const std::set<std::string>& holed, const fs::path& out) {
  KFileTree tree;
  ASSERT_EQ(reader->BuildTree(&tree), 0);
  const std::map<std::string, FileNode*> files = udftest::TreeFiles(tree);
  // An empty file has no data to save, and the Full Scan lists none.
  for (const auto& [path, bytes] : expected) {
    if (bytes.empty()) continue;
    SCOPED_TRACE(path);
    ASSERT_TRUE(files.count(prefix + path));
    EXPECT_EQ(files.at(prefix + path)->size, static_cast<i64>(bytes.size()));
  }
  const u64 failedBefore = drive.volume.GetReadCounts().failed;
  testsupport::HeardZeros window;
  {
    KReadJobScope job;
    KBetweenReadsScope scope(&window);
    std::map<std::string, Bytes> saved;
    for (const auto& [path, bytes] : udftest::RecoverTree(reader, tree, out)) {
      if (path.rfind(prefix, 0) == 0) saved[path.substr(prefix.size())] = bytes;
    }
    for (const auto& [path, bytes] : expected) {
      if (bytes.empty()) continue;
      SCOPED_TRACE(path);
      ASSERT_TRUE(saved.count(path));
      EXPECT_EQ(Difference(saved.at(path), bytes), "");
    }
    for (const std::string& path : holed) {
      SCOPED_TRACE(path + " through its stream");
      ExpectStreamReads(reader, files.at(prefix + path), expected.at(path));
    }
  }
  EXPECT_EQ(drive.volume.GetReadCounts().failed, failedBefore);
  EXPECT_EQ(window.sectors, 0u);
  EXPECT_EQ(window.FileByteCount(), 0u);
  tree.Clear();
}

class UdfUnrecordedExtents : public ::testing::TestWithParam<std::tuple<Row, bool>> {};

TEST_P(UdfUnrecordedExtents, ReadAsZerosWithoutAReadOfTheDrive) {
  const auto& [row, fullScan] = GetParam();
  const fs::path made = HoleImage(row.Options());
  ASSERT_FALSE(made.empty()) << row.Options();
  ScratchDir scratch;
  const fs::path image = udftest::CopyImage(made, scratch / "disc.img");
  // Every block set aside for a type 1 run is unreadable: a read of one fails.
  std::vector<testsupport::BadSectors> unreadable;
  for (const udftest::ManifestLine& line : udftest::ReadManifest(image)) {
    if (line.kind == "hole") unreadable.push_back({line.sector, 1});
  }
  testsupport::DiscInDrive drive(image, unreadable);
  ASSERT_TRUE(drive.IsOpen());
  const Files expected = row.Expected();
  const std::string prefix = fullScan ? "$Root1/" : "";

  KUdfFileSystem reader;
  ASSERT_EQ(udftest::ListImage(&reader, &drive.volume, fullScan), 0);
  {
    SCOPED_TRACE("as listed");
    ExpectFilesAsRecorded(&reader, drive, prefix, expected, row.HoledPaths(), scratch / "listed");
  }

  testsupport::MemoryDataStream state;
  ASSERT_EQ(reader.Save(&state), 1);
  KUdfFileSystem loaded;
  loaded.SetVolume(&drive.volume);
  testsupport::MemoryDataStream input(state.Bytes());
  ASSERT_EQ(loaded.Load(&input), 1);
  SCOPED_TRACE("as loaded");
  ExpectFilesAsRecorded(&loaded, drive, prefix, expected, row.HoledPaths(), scratch / "loaded");
}

INSTANTIATE_TEST_SUITE_P(Images, UdfUnrecordedExtents, ::testing::Combine(::testing::ValuesIn(kRows), ::testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Row, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Full" : "Quick");
                         });

// twelve.bin's middle run a hole, and the first sector of its last run unreadable (a
// type 1 hole's own blocks too): the file is saved with zeros in both, and the window
// hears of that sector's 2048 bytes of the file, at 8192, and of nothing else.
TEST(UdfUnrecordedExtentsBesideDamage, TheLostSectorIsAllTheZerosHeardOf) {
  for (const int type : {1, 2}) {
    for (const bool fullScan : {false, true}) {
      SCOPED_TRACE(std::string("type ") + std::to_string(type) + (fullScan ? ", Full Scan" : ", Quick Scan"));
      const Row row{"", "--vat none", {type == 1 ? "sparse/twelve.bin:1:1" : "sparse/twelve.bin:1:2"}};
      const fs::path made = HoleImage(row.Options());
      ASSERT_FALSE(made.empty());
      ScratchDir scratch;
      const fs::path image = udftest::CopyImage(made, scratch / "disc.img");
      const std::vector<udftest::ManifestLine> manifest = udftest::ReadManifest(image);
      const std::vector<u64> data = udftest::ManifestSectors(manifest, "data", "sparse/twelve.bin");
      ASSERT_EQ(data.size(), 4u);
      std::vector<testsupport::BadSectors> unreadable{{data[2], 1}};
      for (const u64 sector : udftest::ManifestSectors(manifest, "hole", "sparse/twelve.bin")) {
        unreadable.push_back({sector, 1});
      }
      ASSERT_EQ(unreadable.size(), type == 1 ? 3u : 1u);
      testsupport::DiscInDrive drive(image, unreadable);
      ASSERT_TRUE(drive.IsOpen());

      KUdfFileSystem reader;
      ASSERT_EQ(udftest::ListImage(&reader, &drive.volume, fullScan), 0);
      KFileTree tree;
      ASSERT_EQ(reader.BuildTree(&tree), 0);
      Files expected = row.Expected();
      Bytes& twelve = expected.at("sparse/twelve.bin");
      std::fill_n(twelve.begin() + static_cast<std::ptrdiff_t>(2 * kRun), kSector, 0);
      testsupport::HeardZeros window;
      std::map<std::string, Bytes> saved;
      {
        KReadJobScope job;
        KBetweenReadsScope scope(&window);
        const std::string prefix = fullScan ? "$Root1/" : "";
        for (const auto& [path, bytes] : udftest::RecoverTree(&reader, tree, scratch / "out")) {
          if (path.rfind(prefix, 0) == 0) saved[path.substr(prefix.size())] = bytes;
        }
      }
      for (const auto& [path, bytes] : expected) {
        if (bytes.empty()) continue;
        ASSERT_TRUE(saved.count(path)) << path;
        EXPECT_EQ(Difference(saved.at(path), bytes), "") << path;
      }
      EXPECT_EQ(window.sectors, 1u);
      EXPECT_EQ(window.fileBytes, (std::vector<std::pair<u64, u64>>{{2 * kRun, kSector}}));
      tree.Clear();
    }
  }
}

// The Full Scan keeps an entry that counts fewer blocks recorded than its size needs
// only for the holes its descriptors name: twelve.bin's entry, all three runs recorded,
// made to count 4 blocks of its 6 (tag resealed) is no file the Full Scan lists, while
// the Quick Scan, which reaches it through its folder, still saves it whole.
TEST(UdfUnrecordedExtentsSieve, AnEntryCountingTooFewBlocksWithoutAHoleIsRefused) {
  const fs::path made = HoleImage("--vat none --max-extent 4096");
  ASSERT_FALSE(made.empty());
  ScratchDir scratch;
  const fs::path image = udftest::CopyImage(made, scratch / "disc.img");
  const std::vector<u64> entry = udftest::ManifestSectors(udftest::ReadManifest(image), "fe", "sparse/twelve.bin");
  ASSERT_EQ(entry.size(), 1u);
  Bytes sector = udftest::ReadImageSector(image, entry[0]);
  constexpr size_t kBlocksRecorded = 64;
  ASSERT_EQ(sector[kBlocksRecorded], 6);
  sector[kBlocksRecorded] = 4;
  udftest::ResealDescriptor(sector.data());
  udftest::WriteImageSector(image, entry[0], sector);

  const Files source = HoleTree().files;
  for (const bool fullScan : {false, true}) {
    SCOPED_TRACE(fullScan ? "Full Scan" : "Quick Scan");
    testsupport::TestImageVolume volume(image);
    KUdfFileSystem reader;
    ASSERT_EQ(udftest::ListImage(&reader, &volume, fullScan), 0);
    KFileTree tree;
    ASSERT_EQ(reader.BuildTree(&tree), 0);
    const std::string prefix = fullScan ? "$Root1/" : "";
    const std::map<std::string, Bytes> saved = udftest::RecoverTree(&reader, tree, scratch / (fullScan ? "full" : "quick"));
    EXPECT_EQ(saved.count(prefix + "sparse/twelve.bin"), fullScan ? 0u : 1u);
    if (!fullScan && saved.count("sparse/twelve.bin")) {
      EXPECT_EQ(Difference(saved.at("sparse/twelve.bin"), source.at("sparse/twelve.bin")), "");
    }
    EXPECT_EQ(Difference(saved.at(prefix + "sparse/odd.bin"), source.at("sparse/odd.bin")), "");
    tree.Clear();
  }
}

}  // namespace
