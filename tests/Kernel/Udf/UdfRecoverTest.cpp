// Opening and writing out found files, the reader's state record, and what the
// reader reports to its progress sink.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/FileSystem/SafeFileName.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/Udf/KUdfFileSystem.h"
#include "Kernel/Udf/UdfTestSupport.h"
#include "Kernel/support/SpyProgress.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testsupport::SpyProgress;
using testsupport::MemoryDataStream;
using testsupport::ScratchDir;
using testsupport::TestImageVolume;

// Runs KUdfFileSystem against generated disc images and against state records built in memory.
// Most tests wrap an image in a TestImageVolume, list it into the reader's node table, build a
// tree from that and then open or write out single nodes; Listed bundles those steps. Load and
// Save return 1 on success, while listing, tree building and RecoverFile return 0. State records
// are little-endian 32-bit words, which Words produces and WordAt reads by byte offset, not by
// word index.
u32 WordAt(const std::vector<u8>& bytes, size_t at) {
  return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 |
         u32(bytes[at + 3]) << 24;
}

std::vector<u8> Words(std::initializer_list<u32> words) {
  std::vector<u8> bytes;
  for (u32 w : words) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(w >> (8 * i)));
  }
  return bytes;
}

TEST(UdfState, RoundTripsAndTheLoadedReaderOpensFilesAsBefore) {
  const udftest::SourceTree source = udftest::SampleTree();
  const fs::path image = udftest::SharedGeneratedImage("--vat 200 --lead-in 20 --fragment");
  ASSERT_FALSE(image.empty());
  for (bool fullScan : {false, true}) {
    SCOPED_TRACE(fullScan ? "full" : "quick");
    ScratchDir dir;
    TestImageVolume volume(image.string());
    KUdfFileSystem reader;
    ASSERT_EQ(udftest::ListImage(&reader, &volume, fullScan), 0);
    MemoryDataStream stream;
    ASSERT_EQ(reader.Save(&stream), 1);
    const std::vector<u8>& saved = stream.Bytes();
    EXPECT_EQ(WordAt(saved, 0), fullScan ? 1u : 0u);
    EXPECT_EQ(WordAt(saved, 4), 257u);
    EXPECT_EQ(WordAt(saved, 12), 0u);  // sector bias
    EXPECT_EQ(WordAt(saved, 16), 0u);  // the table is emptied after the listing
    // The node count follows the table entries. With none it is at byte 20; three entries would
    // push it to byte 32.
    EXPECT_EQ(WordAt(saved, 20), static_cast<u32>(reader.GetTable()->GetCount()));

    KUdfFileSystem loaded;
    loaded.SetVolume(&volume);
    MemoryDataStream input(saved);
    ASSERT_EQ(loaded.Load(&input), 1);
    EXPECT_EQ(loaded.GetPartitionStart(), 257u);
    EXPECT_EQ(loaded.GetTable()->GetCount(), reader.GetTable()->GetCount());
    int count = -1;
    loaded.GetFsCount(&count);
    EXPECT_EQ(count, fullScan ? 1 : 0);
    KFileTree tree;
    ASSERT_EQ(loaded.BuildTree(&tree), 0);
    const std::string prefix = fullScan ? "$Root1/" : "";
    std::map<std::string, std::vector<u8>> below;
    for (const auto& [path, bytes] : udftest::RecoverTree(&loaded, tree, dir / "out")) {
      // An empty prefix matches every path, so the quick case keeps all files. After a full scan
      // "$Root1/" is cut off to match the source paths, and files elsewhere are dropped.
      if (path.rfind(prefix, 0) == 0) below[path.substr(prefix.size())] = bytes;
    }
    for (const auto& [path, bytes] : source.files) {
      if (!bytes.empty()) {
        // For a path that was not recovered, operator[] inserts an empty vector, which differs
        // from the non-empty source and fails here.
        EXPECT_EQ(below[path], bytes) << path;
      }
    }
    EXPECT_EQ(loaded.GetTable()->GetAt(2)->owner, &loaded);
  }
}

// The nine words include the partition start 300, the sector bias 2, the table count 3 with its
// entries 11 to 13, and last the node count 0. Saving must give back the same 36 bytes.
TEST(UdfState, KeepsATableAndRefusesWhatTheFileCannotBack) {
  // A record with a three-entry table and an empty node table.
  std::vector<u8> record = Words({0, 300, 1000, 2, 3, 11, 12, 13, 0});
  KUdfFileSystem reader;
  MemoryDataStream input(record);
  ASSERT_EQ(reader.Load(&input), 1);
  EXPECT_EQ(reader.GetVat(), (std::vector<u32>{11, 12, 13}));
  // Block 1 is in the table, so its entry is added to the partition start: 300 + 12 = 312, without
  // the bias. Block 7 lies past the three entries and takes the bias: 300 + 2 + 7 = 309.
  EXPECT_EQ(reader.MapBlock(1), 312u);
  EXPECT_EQ(reader.MapBlock(7), 300u + 2 + 7);
  MemoryDataStream output;
  ASSERT_EQ(reader.Save(&output), 1);
  EXPECT_EQ(output.Bytes(), record);

  // Cut short in the fixed words, in the table, or a count far beyond the file.
  for (size_t cut : {size_t{3}, size_t{12}, size_t{24}, size_t{30}}) {
    // The fixed words end at byte 20, so 3 and 12 cut into them, 24 leaves one whole table entry
    // and 30 ends halfway through the third.
    KUdfFileSystem refused;
    MemoryDataStream shortInput(std::vector<u8>(record.begin(), record.begin() + cut));
    EXPECT_EQ(refused.Load(&shortInput), 0) << cut;
  }
  KUdfFileSystem huge;
  MemoryDataStream hugeInput(Words({0, 300, 1000, 0, 0x7FFFFFFF, 1, 2}));
  EXPECT_EQ(huge.Load(&hugeInput), 0);
  EXPECT_LE(hugeInput.BytesRead(), 28u);

  // A stream that takes no bytes fails the save.
  MemoryDataStream full;
  full.SetWriteLimit(10);
  EXPECT_EQ(reader.Save(&full), 0);
}

// Keeps a quick listing together with what it depends on. The reader is given the address of the
// volume member, so volume is declared first and destroyed last. Results are not checked here; a
// failed listing shows when a test looks up a path with at(), which throws.
struct Listed {
  explicit Listed(const fs::path& image) : volume(image.string()) {
    reader.SetVolume(&volume);
    reader.BuildFileList(1);
    reader.BuildTree(&tree);
    files = udftest::TreeFiles(tree);
  }
  TestImageVolume volume;
  KUdfFileSystem reader;
  KFileTree tree;
  std::map<std::string, FileNode*> files;
};

TEST(UdfRecover, WritesOutWithProgressAndNeverReplacesAFile) {
  const fs::path image = udftest::SharedGeneratedImage("--vat 150 --fragment");
  ASSERT_FALSE(image.empty());
  Listed listed(image);
  ScratchDir dir;
  FileNode* big = listed.files.at("sub/deeper/big.dat");
  SpyProgress spy;
  listed.reader.SetProgress(&spy);
  std::string path = (dir / "big.dat").string();
  ASSERT_EQ(listed.reader.RecoverFile(big, &path), 0);
  EXPECT_EQ(testsupport::ReadWholeFile(path), udftest::SampleTree().files.at("sub/deeper/big.dat"));
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"phase 3", "max 70000", "start", "finish"}));
  // The file goes out in pieces of 32768 bytes: two reach 65536, the remaining 4464 reach 70000,
  // and the end position is reported a second time.
  EXPECT_EQ(spy.values, (std::vector<u64>{32768, 65536, 70000, 70000}));

  // An existing destination stays as it was.
  testsupport::WriteWholeFile(path, std::string("keep"));
  EXPECT_EQ(listed.reader.RecoverFile(big, &path), 80);
  EXPECT_EQ(testsupport::ReadWholeFile(path), (std::vector<u8>{'k', 'e', 'e', 'p'}));

  // A cancel before the first chunk leaves an empty file.
  spy.cancelAtCall = 1;
  std::string cancelled = (dir / "cancelled.dat").string();
  EXPECT_EQ(listed.reader.RecoverFile(big, &cancelled), 1223);
  EXPECT_TRUE(testsupport::ReadWholeFile(cancelled).empty());
  // The spy was declared after listed and is destroyed before it, so the reader must let go of it
  // here.
  listed.reader.SetProgress(nullptr);
}

TEST(UdfRecover, OpensOnlyFilesWithData) {
  const fs::path image = udftest::SharedGeneratedImage("--vat 150 --fragment");
  ASSERT_FALSE(image.empty());
  Listed listed(image);
  ScratchDir dir;
  FileNode* file = listed.files.at("a.bin");
  // The caller owns the stream. Declared after listed, it is destroyed before the reader and
  // volume behind it.
  std::unique_ptr<IFileStream> stream(listed.reader.OpenFile(file));
  ASSERT_TRUE(stream);
  u64 size = 0;
  stream->GetSize(&size);
  EXPECT_EQ(size, 5000u);
  EXPECT_STREQ(stream->GetNameA(), "a.bin");

  const struct {
    const char* what;
    void (*change)(FileNode*);
  } refusals[] = {
      {"no size flag", [](FileNode* n) { n->flags = kNodeFlagsSpecialFolder; }},
      {"a directory", [](FileNode* n) { n->attributes = kNodeAttrDirectory; }},
      {"encrypted", [](FileNode* n) { n->attributes = kNodeAttrEncrypted; }},
      {"compressed", [](FileNode* n) { n->attributes = kNodeAttrCompressed; }},
      {"size 0", [](FileNode* n) { n->size = 0; }},
      {"an entry sector beyond the medium",
       [](FileNode* n) { n->SetReaderU32(KUdfFileSystem::kReaderFeSector, 0xFFFFFF00u); }},
      {"a sector that is no entry",
       [](FileNode* n) { n->SetReaderU32(KUdfFileSystem::kReaderFeSector, 16); }},
  };
  for (const auto& r : refusals) {
    // Each case changes its own byte copy, so the listed node stays intact and changes do not add
    // up. The 8 bytes behind the FileNode are copied too. The copy is shallow: pointers in it
    // still refer to the original's data, and no destructor runs for it.
    alignas(FileNode) u8 storage[sizeof(FileNode) + 8];
    std::memcpy(storage, file, sizeof(FileNode) + 8);
    FileNode* changed = reinterpret_cast<FileNode*>(storage);
    r.change(changed);
    EXPECT_EQ(listed.reader.OpenFile(changed), nullptr) << r.what;
    std::string path = (dir / "refused").string();
    EXPECT_EQ(listed.reader.RecoverFile(changed, &path), 1627) << r.what;
    // The refusal has to come before the destination is created.
    EXPECT_FALSE(fs::exists(path)) << r.what;
  }
}

// A name from the disc that climbs out of its folder ("../" in a renamed entry)
// lands inside the destination when saved as callers save.
TEST(UdfRecover, NamesFromTheDiscStayInsideTheDestination) {
  const fs::path base = udftest::SharedGeneratedImage("--vat none");
  ASSERT_FALSE(base.empty());
  ScratchDir dir;
  const fs::path image = udftest::CopyImage(base, dir / "renamed.img");
  const u64 rootData = udftest::ManifestSectors(udftest::ReadManifest(image), "dirdata", "/").at(0);
  std::vector<u8> sector = udftest::ReadImageSector(image, rootData);
  const std::string from = "one.txt";
  // Both names have seven characters, so no length field or following descriptor has to change.
  const std::string to = "../x.tx";
  auto at = std::search(sector.begin(), sector.end(), from.begin(), from.end());
  ASSERT_NE(at, sector.end());
  std::copy(to.begin(), to.end(), at);
  // The descriptor holding the name starts 38 bytes and the compression id before it.
  const size_t start = static_cast<size_t>(at - sector.begin()) - 39;
  // 257 is the tag identifier of a file identifier descriptor, low byte first. Stepping back 39
  // bytes reaches it only if the descriptor has no implementation use bytes.
  ASSERT_EQ(sector[start] | sector[start + 1] << 8, 257);
  // The CRC covers the name, so it is recomputed before the sector is written back.
  udftest::ResealDescriptor(sector.data() + start);
  udftest::WriteImageSector(image, rootData, sector);

  Listed listed(image);
  ASSERT_TRUE(listed.files.count("../x.tx"));
  fs::create_directories(dir / "out");
  const auto written = udftest::RecoverTree(&listed.reader, listed.tree, dir / "out");
  EXPECT_EQ(written.at("../x.tx"), udftest::SampleTree().files.at("one.txt"));
  EXPECT_TRUE(fs::exists(dir / "out" / ".._x.tx"));
  EXPECT_FALSE(fs::exists(dir / "x.tx"));
}

TEST(UdfProgress, ListingReportsOneJobThatOnlyKeepsTheWindowAlive) {
  const fs::path image = udftest::SharedGeneratedImage("--vat 150 --fragment");
  ASSERT_FALSE(image.empty());
  TestImageVolume volume(image.string());
  KUdfFileSystem reader;
  reader.SetVolume(&volume);
  SpyProgress spy;
  reader.SetProgress(&spy);
  ASSERT_EQ(reader.BuildFileList(1), 0);
  EXPECT_EQ(spy.calls, (std::vector<std::string>{"phase 2", "max 1", "start", "finish"}));
  // The sink must be called during the listing, yet with position 0 each time, though the maximum
  // is 1.
  EXPECT_FALSE(spy.values.empty());
  for (u64 value : spy.values) EXPECT_EQ(value, 0u);
  reader.SetProgress(nullptr);
}

}  // namespace
