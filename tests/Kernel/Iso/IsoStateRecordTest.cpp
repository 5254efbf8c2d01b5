// The ISO reader's state record in a scan-result file, written out byte by byte as the
// layout gives it: a record of the layout without split files (every record written
// before files of several sections were joined) loads as it always did, and the
// record of split files after the node table loads only when it fits its nodes. Both
// leave the stream just past their end, where the disc object's next entry follows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Kernel/FileNode/FileNode.h"
#include "Kernel/Iso/IsoFileSystem.h"
#include "Kernel/Stream/IFileStream.h"
#include "Kernel/support/TestImageVolume.h"
#include "platform/Win32Error.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace {

using Bytes = std::vector<u8>;
using testsupport::MemoryDataStream;
using testsupport::TestImageVolume;

void Put32(Bytes& out, u32 v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
}
void Put16(Bytes& out, u16 v) {
  out.push_back(static_cast<u8>(v));
  out.push_back(static_cast<u8>(v >> 8));
}
void Put64(Bytes& out, u64 v) {
  Put32(out, static_cast<u32>(v));
  Put32(out, static_cast<u32>(v >> 32));
}

// One node of the table's record: name length, name, then the 44-byte record.
void PutNode(Bytes& out, const std::string& name, u16 flags, u64 size, u16 attributes, u16 status, u32 id,
             u32 parent, u32 extent) {
  Put32(out, static_cast<u32>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  Put32(out, 0);  // owner slot
  Put16(out, flags);
  Put32(out, 0);  // name slot
  Put64(out, size);
  Put64(out, 0x01DA9F8E12345678ull);  // time
  Put16(out, 0);                      // type index
  Put16(out, attributes);
  Put16(out, status);
  Put32(out, id);
  Put32(out, parent);
  Put32(out, extent);
}

// The node table of a Quick Scan: the root, "Lost Files" and one file of size bytes
// from extent 40.
Bytes NodeTable(u64 size) {
  Bytes out;
  Put32(out, 3);
  PutNode(out, "DISC(ISO9660)", 0x85, 0, 0x10, 0x01, 0, 0, 0);
  PutNode(out, "Lost Files", 0x85, 0, 0x10, 0x08, 1, 0, 0);
  PutNode(out, "FILE.BIN", 0x97, size, 0, 0x01, 256, 0, 40);
  return out;
}

// The bytes the disc object writes after a reader's record: the next entry.
const Bytes kNextEntry = {'N', 'E', 'X', 'T'};

class IsoStateRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    volume.WriteBytes(40, 0, testsupport::PatternBytes(2 * 2048, 1));
    volume.WriteBytes(70, 0, testsupport::PatternBytes(2048, 2));
    volume.WriteBytes(60, 0, testsupport::PatternBytes(904, 3));
  }

  // Loads record followed by the next entry; 1 or 0, and whether the stream stopped
  // just before the next entry.
  int Load(const Bytes& record, bool* atNextEntry = nullptr) {
    Bytes bytes = record;
    bytes.insert(bytes.end(), kNextEntry.begin(), kNextEntry.end());
    MemoryDataStream in(bytes);
    reader = std::make_unique<KIsoFileSystem>(0);
    reader->SetVolume(&volume);
    const int result = reader->Load(&in);
    if (atNextEntry) *atNextEntry = in.BytesRead() == record.size();
    return result;
  }

  Bytes FileBytes() {
    FileNode* file = reader->GetNodeTable()->GetAt(2);
    std::unique_ptr<IFileStream> stream(reader->OpenFile(file));
    if (!stream) return {};
    Bytes bytes(static_cast<size_t>(file->size));
    u64 done = 0;
    stream->Read(bytes.data(), bytes.size(), &done);
    bytes.resize(static_cast<size_t>(done));
    return bytes;
  }

  // The file written out by the reader, or nothing when it wrote none; result is what
  // the reader answered.
  Bytes SavedFileBytes(int* result) {
    const std::filesystem::path path = scratch / ("saved" + std::to_string(++saves));
    std::string name = path.string();
    *result = reader->RecoverFile(reader->GetNodeTable()->GetAt(2), &name);
    return std::filesystem::exists(path) ? testsupport::ReadWholeFile(path) : Bytes{};
  }

  TestImageVolume volume{100};
  std::unique_ptr<KIsoFileSystem> reader;
  testsupport::ScratchDir scratch;
  int saves = 0;
};

TEST_F(IsoStateRecord, ARecordWithoutSplitFilesLoadsAsItAlwaysDid) {
  for (const u32 fullScan : {0u, 1u}) {
    Bytes record;
    Put32(record, fullScan);
    Put32(record, 1);  // file id counter
    const Bytes table = NodeTable(3000);
    record.insert(record.end(), table.begin(), table.end());
    bool atNext = false;
    ASSERT_EQ(Load(record, &atNext), 1);
    EXPECT_TRUE(atNext);
    int count = -1;
    reader->GetFsCount(&count);
    EXPECT_EQ(count, static_cast<int>(fullScan));
    ASSERT_EQ(reader->GetNodeTable()->GetCount(), 3);
    EXPECT_EQ(reader->GetSplitSections(reader->GetNodeTable()->GetAt(2)), nullptr);
    const Bytes data = testsupport::PatternBytes(2 * 2048, 1);
    EXPECT_TRUE(FileBytes() == Bytes(data.begin(), data.begin() + 3000));

    // Saved again, it is the same record.
    MemoryDataStream saved;
    ASSERT_EQ(reader->Save(&saved), 1);
    EXPECT_TRUE(saved.Bytes() == record);
  }
}

// A file of 7048 bytes in three sections: 2 sectors at 40, 1 at 70, 904 bytes at 60.
struct SplitRecord {
  u32 flagWord = KIsoFileSystem::kStateSplitFilesFollow;
  u64 nodeSize = 7048;
  u32 files = 1;
  u32 index = 2;
  std::vector<std::pair<u32, u32>> sections = {{40, 4096}, {70, 2048}, {60, 904}};

  Bytes Encode() const {
    Bytes out;
    Put32(out, flagWord);
    Put32(out, 1);
    const Bytes table = NodeTable(nodeSize);
    out.insert(out.end(), table.begin(), table.end());
    Put32(out, files);
    Put32(out, index);
    Put32(out, static_cast<u32>(sections.size()));
    for (const auto& [extent, length] : sections) {
      Put32(out, extent);
      Put32(out, length);
    }
    return out;
  }
};

TEST_F(IsoStateRecord, SplitFilesLoadWithTheirSectionsAndSaveTheSame) {
  const Bytes record = SplitRecord{}.Encode();
  bool atNext = false;
  ASSERT_EQ(Load(record, &atNext), 1);
  EXPECT_TRUE(atNext);
  const std::vector<IsoFileSection>* sections = reader->GetSplitSections(reader->GetNodeTable()->GetAt(2));
  ASSERT_NE(sections, nullptr);
  EXPECT_EQ(sections->size(), 3u);
  Bytes expected = testsupport::PatternBytes(2 * 2048, 1);
  const Bytes second = testsupport::PatternBytes(2048, 2);
  const Bytes third = testsupport::PatternBytes(904, 3);
  expected.insert(expected.end(), second.begin(), second.end());
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_TRUE(FileBytes() == expected);

  MemoryDataStream saved;
  ASSERT_EQ(reader->Save(&saved), 1);
  EXPECT_TRUE(saved.Bytes() == record);
}

TEST_F(IsoStateRecord, ASplitRecordThatDoesNotFitItsNodesFailsTheLoad) {
  struct Bad {
    const char* what;
    SplitRecord record;
  };
  std::vector<Bad> cases;
  auto with = [&](const char* what, auto change) {
    SplitRecord record;
    change(record);
    cases.push_back({what, record});
  };
  with("a node past the table", [](SplitRecord& r) { r.index = 3; });
  with("a folder", [](SplitRecord& r) { r.index = 1; });
  with("more files than nodes", [](SplitRecord& r) { r.files = 4; });
  with("one section", [](SplitRecord& r) { r.sections = {{40, 7048}}; });
  with("sections longer than the file", [](SplitRecord& r) { r.sections.back().second = 905; });
  with("a first section elsewhere than the node's extent", [](SplitRecord& r) { r.sections.front().first = 41; });
  with("a section ending inside a sector before another",
       [](SplitRecord& r) { r.sections = {{40, 4000}, {70, 2048}, {60, 1000}}; });
  for (const Bad& bad : cases) {
    EXPECT_EQ(Load(bad.record.Encode()), 0) << bad.what;
  }
  // Two entries for one node: the file count becomes 2 and the entry is repeated.
  const Bytes whole = SplitRecord{}.Encode();
  const size_t tableEnd = 8 + NodeTable(7048).size();
  Bytes twice = whole;
  twice[tableEnd] = 2;
  twice.insert(twice.end(), whole.begin() + static_cast<std::ptrdiff_t>(tableEnd + 4), whole.end());
  EXPECT_EQ(Load(twice), 0) << "a node twice";
  // Cut short anywhere in the record of split files.
  for (size_t cut = tableEnd; cut < whole.size(); ++cut) {
    MemoryDataStream in(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut)));
    KIsoFileSystem shortReader(0);
    shortReader.SetVolume(&volume);
    EXPECT_EQ(shortReader.Load(&in), 0) << "cut at " << cut;
  }
}

// A split record names whatever sectors the file says: a file one of whose sections
// does not lie on the medium, or (the medium's size unknown) runs past the 2^32
// sectors ISO9660 can address, loads with the rest but opens and saves nothing.
TEST_F(IsoStateRecord, ASplitFileOpensOnlyWhenEverySectionLiesOnTheMedium) {
  struct Row {
    const char* what;
    std::vector<std::pair<u32, u32>> sections;
    bool sizeKnown;
    bool opens;
  };
  const Row rows[] = {
      {"the last section ends with the medium", {{40, 4096}, {70, 2048}, {99, 904}}, true, true},
      {"the last section starts past the medium", {{40, 4096}, {70, 2048}, {100, 904}}, true, false},
      {"a section runs past the medium", {{40, 4096}, {99, 4096}, {60, 904}}, true, false},
      {"a section ends at the last addressable sector", {{40, 4096}, {0xFFFFFFFFu, 2048}, {60, 904}}, false, true},
      {"a section runs past the last addressable sector", {{40, 4096}, {0xFFFFFFFFu, 4096}, {60, 904}}, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SplitRecord record;
    record.sections = row.sections;
    record.nodeSize = 0;
    for (const auto& [extent, length] : row.sections) record.nodeSize += length;
    volume.geometryResult = row.sizeKnown ? 0 : platform::kErrorNotReady;
    ASSERT_EQ(Load(record.Encode()), 1);
    FileNode* file = reader->GetNodeTable()->GetAt(2);
    ASSERT_NE(reader->GetSplitSections(file), nullptr);
    const std::unique_ptr<IFileStream> stream(reader->OpenFile(file));
    EXPECT_EQ(stream != nullptr, row.opens);
    int result = -1;
    const Bytes saved = SavedFileBytes(&result);
    if (row.opens) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(saved.size(), static_cast<size_t>(record.nodeSize));
    } else {
      EXPECT_EQ(result, platform::kErrorInvalidParameter);
      EXPECT_TRUE(saved.empty());
    }
  }
}

// A volume's reads give 2048-byte sectors, yet its geometry may state 512-byte ones
// (an optical drive that does not say 2048) or none at all. A file loaded from a scan
// result saves the same bytes on any of them, whether it lies in one run or in
// sections apart.
TEST_F(IsoStateRecord, AFileSavesTheSameBytesWhateverSectorSizeTheVolumeStates) {
  struct Row {
    const char* what;
    int geometryResult;
    u32 bytesPerSector;
  };
  const Row rows[] = {
      {"2048-byte sectors", 0, 2048},
      {"512-byte sectors", 0, 512},
      {"no geometry", platform::kErrorNotReady, 0},
  };
  Bytes split = testsupport::PatternBytes(2 * 2048, 1);
  for (const auto& [value, length] : std::vector<std::pair<u32, u32>>{{2, 2048}, {3, 904}}) {
    const Bytes part = testsupport::PatternBytes(length, value);
    split.insert(split.end(), part.begin(), part.end());
  }
  const Bytes run = testsupport::PatternBytes(2 * 2048, 1);
  Bytes contiguousRecord;
  Put32(contiguousRecord, 0);
  Put32(contiguousRecord, 1);
  const Bytes table = NodeTable(3000);
  contiguousRecord.insert(contiguousRecord.end(), table.begin(), table.end());

  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    volume.geometryResult = row.geometryResult;
    volume.geometryBytesPerSector = row.bytesPerSector;
    int result = -1;
    ASSERT_EQ(Load(contiguousRecord), 1);
    EXPECT_TRUE(SavedFileBytes(&result) == Bytes(run.begin(), run.begin() + 3000)) << "in one run";
    EXPECT_EQ(result, 0);
    ASSERT_EQ(Load(SplitRecord{}.Encode()), 1);
    EXPECT_TRUE(SavedFileBytes(&result) == split) << "in sections";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(FileBytes() == split) << "in sections, through its stream";
  }
}

}  // namespace
