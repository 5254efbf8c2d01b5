// A file of more than 4 GiB on an ISO9660 level 3 disc, end to end through the
// emulated drive: a sparse image (it costs no disk, made by make_multi_extent_iso.py)
// whose records describe two such files in two sections each, one with its sections
// one after the other on the disc (as xorriso writes them) and one with its sections
// the other way round. Each is
// listed once, at its whole size, in both trees; the bytes at every seam between
// sections read right through its stream, without the whole file being written; and
// the same holds after the disc object's scan result was saved and loaded again.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Kernel/Disc/KCdDiscFileSystem.h"
#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/FileSystemTypeIds.h"
#include "Kernel/FileSystem/KFileSystemFactory.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/FileTree/TreeNode.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/support/NamedFiles.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<u8>;

// What tests/fixtures/make_multi_extent_iso.py writes: two sections, A of 0xFFFFF800
// bytes from sector 64 and B of 423,626,752 bytes right after it, each opening with
// "section X start" and ending with "section X end", dot-padded to 16 bytes; HUGE.BIN
// holds A then B (one run on the disc), SPLIT.BIN B then A. Joliet's names are in
// lower case.
constexpr u32 kFirstLength = 0xFFFFF800u;  // 4,294,965,248 bytes
constexpr u32 kSecondLength = 423626752u;
constexpr u64 kFileSize = u64{kFirstLength} + kSecondLength;  // 4,718,592,000 bytes
constexpr u32 kMarker = 16;

Bytes Marker(char section, bool start) {
  Bytes bytes(kMarker, '.');
  const std::string text = std::string("section ") + section + (start ? " start" : " end");
  std::memcpy(bytes.data(), text.data(), text.size());
  return bytes;
}

struct Section {
  char name;
  u32 length;
};
const Section kFirst{'A', kFirstLength};
const Section kSecond{'B', kSecondLength};
const std::map<std::string, std::vector<Section>> kFiles = {{"HUGE.BIN", {kFirst, kSecond}},
                                                            {"SPLIT.BIN", {kSecond, kFirst}}};

// Each seam of a file (its start, every boundary between sections, its end) with
// the bytes around it: up to 16 before and 16 after.
std::vector<std::pair<u64, Bytes>> Seams(const std::vector<Section>& sections) {
  std::vector<std::pair<u64, Bytes>> seams;
  u64 at = 0;
  Bytes before;
  for (const Section& s : sections) {
    Bytes around = before;
    const Bytes start = Marker(s.name, true);
    around.insert(around.end(), start.begin(), start.end());
    seams.push_back({at, around});
    at += s.length;
    before = Marker(s.name, false);
  }
  seams.push_back({at, before});
  return seams;
}

// The bytes of the stream around each seam, read from 16 bytes before it.
void ExpectSeams(IFileStream* stream, const std::vector<Section>& sections, const std::string& name) {
  ASSERT_NE(stream, nullptr) << name;
  u64 size = 0;
  stream->GetSize(&size);
  EXPECT_EQ(size, kFileSize) << name;
  for (const auto& [at, expected] : Seams(sections)) {
    const u64 from = at == 0 ? 0 : at - kMarker;
    ASSERT_EQ(stream->Seek(kSeekFromStart, static_cast<i64>(from), nullptr), kStreamSuccess) << name << " " << at;
    Bytes got(expected.size());
    u64 done = 0;
    EXPECT_EQ(stream->Read(got.data(), got.size(), &done), kStreamSuccess) << name << " " << at;
    EXPECT_EQ(done, got.size()) << name << " " << at;
    EXPECT_EQ(std::string(got.begin(), got.end()), std::string(expected.begin(), expected.end()))
        << name << " at byte " << at;
  }
}

// Every file of a tree by name (names differ between the trees).
std::map<std::string, FileNode*> FilesByName(const KFileTree& tree) {
  std::map<std::string, FileNode*> files;
  std::function<void(const TreeNode*)> walk = [&](const TreeNode* folder) {
    for (const TreeNode* c = KFileTree::FirstChild(folder); c; c = KFileTree::NextSibling(c)) {
      if (c->node->IsDirectory()) walk(c);
      else EXPECT_TRUE(files.emplace(c->node->name, c->node).second) << c->node->name << " listed twice";
    }
  };
  if (tree.GetRoot()) walk(tree.GetRoot());
  return files;
}

class IsoBeyond4GiB : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new testsupport::ScratchDir;
    ASSERT_EQ(testsupport::RunCommand("python3 '" + testsupport::FixturePath("make_multi_extent_iso.py").string() +
                                      "' '" + Image().string() + "'"),
              0);
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  static fs::path Image() { return *folder / "big.iso"; }

  void SetUp() override {
    disc.emplace(Image(), std::vector<testsupport::BadSectors>{});
    ASSERT_TRUE(disc->IsOpen());
  }

  // Both trees hold both files, each once at its whole size, its seams right.
  void ExpectWholeFiles(const KFileTree& tree) {
    const std::map<std::string, FileNode*> files = FilesByName(tree);
    for (const auto& [name, sections] : kFiles) {
      std::string lower = name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (const std::string& shown : {name, lower}) {
        SCOPED_TRACE(shown);
        const auto found = files.find(shown);
        ASSERT_NE(found, files.end());
        FileNode* node = found->second;
        EXPECT_EQ(node->size, static_cast<i64>(kFileSize));
        std::unique_ptr<IFileStream> stream(node->owner->OpenFile(node));
        ExpectSeams(stream.get(), sections, shown);
      }
    }
    EXPECT_EQ(files.size(), 4u);
    // What the file list's size column and the status bar show.
    u64 bytes = 0;
    int count = 0;
    tree.CountFiles(&bytes, &count);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(bytes, 4 * kFileSize);
  }

  static testsupport::ScratchDir* folder;
  testsupport::EmptiedRegistry registry;
  std::optional<testsupport::DiscInDrive> disc;
  KFileSystemFactory factory;
};

testsupport::ScratchDir* IsoBeyond4GiB::folder = nullptr;

TEST_F(IsoBeyond4GiB, EachReaderListsEachFileOnceAtItsWholeSize) {
  for (const int type : {kFileSystemIso9660, kFileSystemJoliet}) {
    SCOPED_TRACE(type);
    IFileSystem* reader = factory.CreateFileSystem(type);
    ASSERT_NE(reader, nullptr);
    reader->SetVolume(&disc->volume);
    ASSERT_EQ(reader->BuildFileList(1), 0);
    KFileTree tree;
    ASSERT_EQ(reader->BuildTree(&tree), 0);
    const std::map<std::string, FileNode*> files = FilesByName(tree);
    ASSERT_EQ(files.size(), 2u);
    for (const auto& [shown, node] : files) {
      EXPECT_EQ(node->size, static_cast<i64>(kFileSize)) << shown;
      std::string upper = shown;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      ASSERT_TRUE(kFiles.count(upper)) << shown;
      std::unique_ptr<IFileStream> stream(reader->OpenFile(node));
      ExpectSeams(stream.get(), kFiles.at(upper), shown);
    }
    tree.Clear();
  }
}

TEST_F(IsoBeyond4GiB, TheDiscObjectsScanResultLoadsBackWithTheWholeFiles) {
  auto* scanned = dynamic_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(kFileSystemOpticalDisc));
  ASSERT_NE(scanned, nullptr);
  scanned->SetVolume(&disc->volume);
  ASSERT_EQ(scanned->BuildFileList(-1), 0);
  {
    KFileTree tree;
    ASSERT_EQ(scanned->BuildTree(&tree), 0);
    ExpectWholeFiles(tree);
    tree.Clear();
  }

  testsupport::MemoryDataStream saved;
  ASSERT_EQ(scanned->Save(&saved), 1);
  auto* loaded = dynamic_cast<KCdDiscFileSystem*>(factory.CreateFileSystem(kFileSystemOpticalDisc));
  ASSERT_NE(loaded, nullptr);
  loaded->SetVolume(&disc->volume);
  testsupport::MemoryDataStream in(saved.Bytes());
  ASSERT_EQ(loaded->Load(&in), 1);
  EXPECT_EQ(in.BytesRead(), saved.Bytes().size());
  KFileTree tree;
  ASSERT_EQ(loaded->BuildTree(&tree), 0);
  ExpectWholeFiles(tree);
  tree.Clear();
}

}  // namespace
