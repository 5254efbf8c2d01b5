// The Deep Scan reader's sector pass: what it hands the recognisers, the nodes it
// makes for what they report, and how it sizes files whose size was left open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FakeRawFileType.h"
#include "platform/Win32Error.h"
#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/FileSystem/SectorPass.h"
#include "Kernel/FileTree/FileTree.h"
#include "Kernel/support/LoggingVolume.h"
#include "Kernel/support/MemoryVolume.h"
#include "RawScanPass.h"
#include "RawTypeRegistration.h"
#include "support/TestSupport.h"

namespace deepscantest {
namespace {

using testsupport::MemoryVolume;

// 10 MiB and 32 MiB, or 5120 and 16384 sectors of 2048 bytes.
constexpr i64 kCameraMin = 0xA00000;
constexpr i64 kCameraMax = 0x2000000;

// Patterned bytes let the recogniser's comparison with the volume notice a chunk whose data
// belongs to other sectors; blank media would look alike everywhere.
MemoryVolume PatternVolume(u64 sectors, u32 seed = 7) {
  return MemoryVolume(testsupport::PatternBytes(sectors * MemoryVolume::kSectorBytes, seed));
}

// "name[child,child]" with the children in name order: the builder gives files of one
// folder in no fixed order.
std::string RenderSorted(const TreeNode* node) {
  if (!node) return "";
  std::string text = node->node->name;
  std::vector<std::string> children;
  for (const TreeNode* child = node->firstChild; child; child = child->nextSibling) {
    // Children are sorted as finished text, so their own subtrees are already in a fixed order
    // when they are compared.
    children.push_back(RenderSorted(child));
  }
  if (children.empty()) return text;
  std::sort(children.begin(), children.end());
  text += "[";
  for (size_t i = 0; i < children.size(); ++i) text += (i ? "," : "") + children[i];
  return text + "]";
}

// The values a folder node should have. Size and start aren't listed, because ExpectNode demands 0
// for both, which makes it unfit for found files.
struct ExpectedNode {
  const char* name;
  u16 flags;
  u16 typeIndex;
  u16 attributes;
  u16 status;
  u32 id;
  u32 parentId;
};

void ExpectNode(const FileNode* node, const ExpectedNode& e) {
  // A failed ASSERT returns from this helper only; the calling test goes on to its next check.
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->name, e.name);
  EXPECT_EQ(node->flags, e.flags) << e.name;
  EXPECT_EQ(node->typeIndex, e.typeIndex) << e.name;
  EXPECT_EQ(node->attributes, e.attributes) << e.name;
  EXPECT_EQ(node->status, e.status) << e.name;
  EXPECT_EQ(node->id, e.id) << e.name;
  EXPECT_EQ(node->parentId, e.parentId) << e.name;
  EXPECT_EQ(node->size, 0) << e.name;
  EXPECT_EQ(node->timeOrStart, 0u) << e.name;
}

// Begin_ScanFS alone builds the four nodes: the root, Lost Files, and one folder per type in
// registry order with ids from 4096. End_ScanFS then adds the hit count to the type folders'
// names, here (0).
TEST(RawFileSystemScan, TypesThatFindNothingLeaveTheirEmptyFolders) {
  FakeRawFileType alpha("alp", "Alpha File");
  FakeRawFileType beta("bet", "Beta File");
  RawTypeRegistration registration({&alpha, &beta});
  MemoryVolume volume = PatternVolume(40);
  KRawFileSystem reader;
  // A value no scan gives, to show whether GetFsCount wrote to it.
  int count = -5;

  reader.SetVolume(&volume);
  ASSERT_EQ(reader.Begin_ScanFS(), 0);
  EXPECT_EQ(reader.GetFsCount(&count), 0);
  EXPECT_EQ(count, -5) << "nothing is written before the scan ends";

  KFileNodeTable& table = reader.GetNodeTable();
  ASSERT_EQ(table.GetCount(), 4);
  ExpectNode(table.GetAt(0), {"(Files found via Deep Scan)", 0x85, 0xFFFF, 0x10, 4, 0, 0});
  ExpectNode(table.GetAt(1), {"Lost Files", 0x85, 0, 0x10, 8, 1, 0});
  ExpectNode(table.GetAt(2), {"Alpha File", 0x87, 0, 0x10, 4, 4096, 0});
  ExpectNode(table.GetAt(3), {"Beta File", 0x87, 1, 0x10, 4, 4097, 0});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(table.GetAt(i)->owner, &reader);

  std::vector<u8> chunk(kChunkSectors * 2048);
  kernel::RunSectorPass(&volume, {&reader}, volume.SectorCount(), kChunkSectors, chunk.data(), nullptr);
  ASSERT_EQ(reader.End_ScanFS(), 0);

  EXPECT_STREQ(table.GetAt(2)->name, "Alpha File(0)");
  EXPECT_STREQ(table.GetAt(3)->name, "Beta File(0)");
  EXPECT_EQ(table.GetCount(), 4);
  EXPECT_EQ(reader.GetFsCount(&count), 1);
  EXPECT_EQ(count, 0);
  for (FakeRawFileType* type : {&alpha, &beta}) {
    EXPECT_EQ(type->beginScans, 1);
    EXPECT_EQ(type->endScans, 1);
    // 40 sectors make chunks of 16, 16 and 8.
    EXPECT_EQ(type->blocks.size(), 3u);
  }
}

TEST(RawFileSystemScan, UnselectedTypesAreNotAskedButKeepTheirFolders) {
  FakeRawFileType alpha("alp", "Alpha File");
  FakeRawFileType beta("bet", "Beta File");
  beta.AddHit(3, 100);
  alpha.AddHit(5, 100);
  RawTypeRegistration registration({&alpha, &beta});
  // Clears the selection of beta, type index 1. Selection decides who is handed blocks: beta still
  // gets BeginScan and EndScan, and its folder stays with a count of 0, though it has a hit
  // waiting at sector 3.
  registration.Registry().SetTypeSelected(1, 0);
  MemoryVolume volume = PatternVolume(32);
  KRawFileSystem reader;

  RunPass(reader, volume);

  EXPECT_TRUE(beta.blocks.empty());
  EXPECT_EQ(beta.beginScans, 1);
  EXPECT_EQ(beta.endScans, 1);
  EXPECT_EQ(alpha.blocks.size(), 2u);
  EXPECT_STREQ(reader.GetNodeTable().GetAt(3)->name, "Beta File(0)");
  ASSERT_EQ(HitNodes(reader).size(), 1u);
  EXPECT_STREQ(HitNodes(reader)[0]->name, "Recoverd_alp_file(1).alp");
}

// The recognisers share one log, so it records the order between them as well: both types see a
// chunk before the next chunk is handed out.
TEST(RawFileSystemScan, HandsEveryChunkToTheSelectedTypesInRegistryOrder) {
  std::vector<std::string> log;
  FakeRawFileType alpha("alp", "Alpha File", &log);
  FakeRawFileType beta("bet", "Beta File", &log);
  RawTypeRegistration registration({&alpha, &beta});
  MemoryVolume volume = PatternVolume(100);  // six chunks of 16 sectors and one of 4
  KRawFileSystem reader;

  RunPass(reader, volume);

  std::vector<std::string> expected;
  for (int first = 0; first < 100; first += 16) {
    expected.push_back("alp@" + std::to_string(first));
    expected.push_back("bet@" + std::to_string(first));
  }
  EXPECT_EQ(log, expected);
  ASSERT_EQ(alpha.blocks.size(), 7u);
  for (size_t i = 0; i < alpha.blocks.size(); ++i) {
    const FakeRawFileType::Block& block = alpha.blocks[i];
    EXPECT_EQ(block.firstSector, 16 * i);
    EXPECT_EQ(block.sectorCount, i < 6 ? 16 : 4);
    EXPECT_EQ(block.sectorSize, 2048u);
    EXPECT_TRUE(block.dataMatchesVolume) << "block " << i << ": data or volume differ";
  }
}

TEST(RawFileSystemScan, NoBlockWithoutDataAndNoZeroSectorSize) {
  FakeRawFileType alpha("alp", "Alpha File");
  RawTypeRegistration registration({&alpha});
  testsupport::LoggingVolume volume(64);
  // Begin_ScanFS must succeed even when the volume can't give its geometry. The total then stays
  // 0, but the sector size handed to the recognisers falls back to 2048.
  volume.geometryResult = platform::kErrorNotReady;
  KRawFileSystem reader;
  reader.SetVolume(&volume);
  ASSERT_EQ(reader.Begin_ScanFS(), 0);

  // A missing buffer and a count of 0 are each dropped before the recogniser is called.
  reader.ScanSectors(nullptr, 0, nullptr, 16);
  std::vector<u8> chunk(16 * 2048);
  reader.ScanSectors(nullptr, 0, chunk.data(), 0);
  EXPECT_TRUE(alpha.blocks.empty());

  reader.ScanSectors(nullptr, 16, chunk.data(), 16);
  ASSERT_EQ(alpha.blocks.size(), 1u);
  EXPECT_EQ(alpha.blocks[0].sectorSize, 2048u) << "the volume reads 2048-byte sectors";
  EXPECT_EQ(reader.GetDescription().totalSectors, 0u);
}

// Sectors count only between Begin_ScanFS and End_ScanFS. The chunk holds alpha's hit at sector 1,
// so a stray call that got through would show up in alpha's blocks.
TEST(RawFileSystemScan, ChunksBeforeBeginOrAfterEndAreNotScanned) {
  FakeRawFileType alpha("alp", "Alpha File");
  alpha.AddHit(1, 10);
  RawTypeRegistration registration({&alpha});
  MemoryVolume volume = PatternVolume(16);
  KRawFileSystem reader;
  reader.SetVolume(&volume);
  std::vector<u8> chunk(16 * 2048);

  reader.ScanSectors(nullptr, 0, chunk.data(), 16);
  EXPECT_EQ(reader.GetNodeTable().GetCount(), 0);
  ASSERT_EQ(reader.Begin_ScanFS(), 0);
  ASSERT_EQ(reader.End_ScanFS(), 0);
  reader.ScanSectors(nullptr, 0, chunk.data(), 16);
  EXPECT_TRUE(alpha.blocks.empty());
  EXPECT_TRUE(HitNodes(reader).empty());
}

// The missing volume is noticed before anything is reset. That matters after a finished scan: the
// failed second Begin_ScanFS keeps the old nodes and count, and doesn't call BeginScan on the
// recogniser again.
TEST(RawFileSystemScan, WithoutAVolumeBeginChangesNothing) {
  FakeRawFileType alpha("alp", "Alpha File");
  alpha.AddHit(2, 4096);
  RawTypeRegistration registration({&alpha});
  MemoryVolume volume = PatternVolume(16);
  KRawFileSystem reader;
  EXPECT_EQ(reader.Begin_ScanFS(), platform::kErrorNoVolume);
  EXPECT_EQ(reader.GetNodeTable().GetCount(), 0);
  EXPECT_EQ(alpha.beginScans, 0);

  RunPass(reader, volume);
  const int nodes = reader.GetNodeTable().GetCount();
  reader.SetVolume(nullptr);
  EXPECT_EQ(reader.Begin_ScanFS(), platform::kErrorNoVolume);
  EXPECT_EQ(reader.GetNodeTable().GetCount(), nodes);
  EXPECT_EQ(alpha.beginScans, 1);
  int count = 0;
  EXPECT_EQ(reader.GetFsCount(&count), 1);
  EXPECT_EQ(count, 1);
}

// Hits become nodes chunk by chunk and, within a chunk, type by type, each type numbering its own
// files from 1. The files at 20 and 30 share the chunk at 16, where gif comes first; the gif at 40
// waits for the chunk at 32.
TEST(RawFileSystemScan, NamesAndGroupsFoundFilesByType) {
  FakeRawFileType gif("gif", "GIF Files");
  FakeRawFileType jpg("jpg", "JPEG Graphics file");
  gif.AddHit(5, 3000);
  gif.AddHit(20, 5000);
  gif.AddHit(40, 7000);
  jpg.AddHit(30, 9000);
  RawTypeRegistration registration({&gif, &jpg});
  MemoryVolume volume = PatternVolume(64);
  KRawFileSystem reader;

  const ScanStats stats = RunPass(reader, volume);

  const struct {
    const char* name;
    u64 start;
    i64 size;
    u32 parentId;
  } expected[] = {
      {"Recoverd_gif_file(1).gif", 5, 3000, 4096},
      {"Recoverd_gif_file(2).gif", 20, 5000, 4096},
      {"Recoverd_jpg_file(1).jpg", 30, 9000, 4097},  // after gif in the chunk at 16
      {"Recoverd_gif_file(3).gif", 40, 7000, 4096},
  };
  KFileNodeTable& table = reader.GetNodeTable();
  // Four nodes made by Begin_ScanFS and four hits, so the hits start at index 4.
  ASSERT_EQ(table.GetCount(), 4 + 4);
  for (int i = 0; i < 4; ++i) {
    const FileNode* node = table.GetAt(4 + i);
    EXPECT_STREQ(node->name, expected[i].name);
    EXPECT_EQ(node->timeOrStart, expected[i].start) << expected[i].name;
    EXPECT_EQ(node->size, expected[i].size) << expected[i].name;
    EXPECT_EQ(node->parentId, expected[i].parentId) << expected[i].name;
    // The id is a fixed base plus the table index: the first hit, at index 4, gets 0x1000004.
    EXPECT_EQ(node->id, 0x1000000u + 4 + i) << expected[i].name;
    EXPECT_EQ(node->flags, 0x87) << expected[i].name;
    EXPECT_EQ(node->attributes, 0) << expected[i].name;
    EXPECT_EQ(node->status, 4) << expected[i].name;
    // The hit's type shows in parentId, 4096 plus the registry index; typeIndex is 0 for the jpg
    // hit too.
    EXPECT_EQ(node->typeIndex, 0) << expected[i].name;
    EXPECT_EQ(node->owner, &reader);
  }
  EXPECT_STREQ(table.GetAt(2)->name, "GIF Files(3)");
  EXPECT_STREQ(table.GetAt(3)->name, "JPEG Graphics file(1)");
  EXPECT_EQ(stats.counts[kStatDeepScanHits], 4u);
  EXPECT_EQ(reader.GetDescription().fileCount, 4u);
  RawFileTypeInfo info;
  ASSERT_EQ(registration.Registry().GetTypeInfo(0, &info), 1);
  EXPECT_EQ(info.foundCount, 0) << "the running counts are reset when the scan ends";

  KFileTree tree;
  ASSERT_EQ(reader.BuildTree(&tree), 0);
  // The empty Lost Files folder is in the table but not in the tree.
  EXPECT_EQ(RenderSorted(tree.GetRoot()),
            "(Files found via Deep Scan)[GIF Files(3)[Recoverd_gif_file(1).gif,Recoverd_gif_file(2).gif,"
            "Recoverd_gif_file(3).gif],JPEG Graphics file(1)[Recoverd_jpg_file(1).jpg]]");
}

TEST(RawFileSystemScan, DescribesTheMediumAsMyDevice) {
  FakeRawFileType alpha("alp", "Alpha File");
  alpha.AddHit(3, 10);
  alpha.AddHit(4, 10);
  RawTypeRegistration registration({&alpha});
  MemoryVolume volume = PatternVolume(48);
  KRawFileSystem reader;
  FsInfo info;

  reader.SetVolume(&volume);
  ASSERT_EQ(reader.Begin_ScanFS(), 0);
  EXPECT_EQ(reader.GetFsInfo(0, &info), 0) << "not before the scan has ended";
  ASSERT_EQ(reader.End_ScanFS(), 0);
  RunPass(reader, volume);

  // Filling the record first makes a field that GetFsInfo leaves unwritten show up as 0xCC bytes.
  std::memset(&info, 0xCC, sizeof(info));
  ASSERT_EQ(reader.GetFsInfo(0, &info), 1);
  EXPECT_EQ(info.recordSize, 165);
  EXPECT_EQ(u32{info.fileSystemType}, 0u);  // a packed field: copied, not bound
  EXPECT_EQ(info.sectorsPerCluster, 1);
  EXPECT_EQ(info.startSector, 0u);
  EXPECT_EQ(info.totalSectors, 48u);
  EXPECT_STREQ(info.label, "My Device");
  EXPECT_EQ(info.fileCount, 2u);
  EXPECT_EQ(info.dotDirectoryCount, 0u);
  EXPECT_EQ(info.score, 0u);
  EXPECT_EQ(info.reserved, 0);
  EXPECT_EQ(reader.GetFsInfo(1, &info), 0);
  EXPECT_EQ(reader.GetFsInfo(0, nullptr), 0);
}

TEST(RawFileSystemScan, LongDescriptionsAndExtensionsKeepNamesWithinBounds) {
  const std::string description(259, 'D');
  // 254 characters in all. Names keep the first 240, so the last 14, with both slashes among them,
  // fall away.
  const std::string extension = std::string(250, 'e') + "/x\\y";
  FakeRawFileType odd(extension, description);
  for (u64 s = 1; s <= 12; ++s) odd.AddHit(s, 100);
  RawTypeRegistration registration({&odd});
  MemoryVolume volume = PatternVolume(16);
  KRawFileSystem reader;

  RunPass(reader, volume);

  // The registry keeps what the 260-byte buffer holds: 259 characters.
  const std::string folder = reader.GetNodeTable().GetAt(2)->name;
  // 256 characters of the description and the 4 of (12) make 260: the description is cut far
  // enough for the count to survive whole.
  EXPECT_EQ(folder, std::string(256, 'D') + "(12)");
  for (const FileNode* hit : HitNodes(reader)) {
    const std::string name = hit->name;
    EXPECT_LE(name.size(), static_cast<size_t>(KFileNodeTable::kMaxStoredNameLength));
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find('\\'), std::string::npos);
  }
  // The extension is cut to 240 in both places where it appears, so the number and the suffix
  // after the dot survive: 9 + 240 + 10 + 240 is 499 characters.
  EXPECT_EQ(std::string(HitNodes(reader)[11]->name),
            "Recoverd_" + std::string(240, 'e') + "_file(12)." + std::string(240, 'e'));
}

// Begin_ScanFS discards the nodes and counters of the scan before it. Otherwise the second pass
// would leave two hits, the newer one numbered 2.
TEST(RawFileSystemScan, EachScanStartsAfresh) {
  FakeRawFileType alpha("alp", "Alpha File");
  alpha.AddHit(3, 10);
  RawTypeRegistration registration({&alpha});
  MemoryVolume volume = PatternVolume(16);
  KRawFileSystem reader;

  RunPass(reader, volume);
  RunPass(reader, volume);

  EXPECT_EQ(alpha.beginScans, 2);
  EXPECT_EQ(alpha.endScans, 2);
  ASSERT_EQ(HitNodes(reader).size(), 1u);
  EXPECT_STREQ(HitNodes(reader)[0]->name, "Recoverd_alp_file(1).alp");
  EXPECT_STREQ(reader.GetNodeTable().GetAt(2)->name, "Alpha File(1)");
  EXPECT_EQ(reader.GetDescription().fileCount, 1u);
}

// Files reported with size 0 are sized by the reader: up to where a later found file
// begins, or to the end of the medium, within their type's limits.
struct SizingHit {
  // Index into the test's types array, which has the same order as the registry.
  int type;
  u64 start;
  i64 size;
  // A sector in the chunk where the report comes; later than start for a file that is reported
  // when it closes.
  u64 reportAt;
};

struct SizingCase {
  const char* what;
  u64 totalSectors;
  std::vector<SizingHit> hits;  // each chunk once, in medium order, types in registry order
  std::vector<i64> expected;    // the sizes of the hit nodes in the order they were made
};

// Type 0: camera limits {10 MiB, 32 MiB}; type 1: leaves the limits record unwritten;
// type 2: refuses to give limits; type 3: also leaves the record unwritten.
TEST(RawFileSystemScan, SizesOpenFilesFromTheNextFileOrTheEndOfTheMedium) {
  // Each size is the distance to the next start, or to the end of the medium, times 2048, then
  // held to the limits. From 1000 to 1100 is 204800 bytes, raised to 10485760; from 1000 to 30000
  // is 59392000, lowered to 33554432. At the end of the medium only the maximum applies: 99000 to
  // 100000 stays at 2048000. Within a chunk the nearest later start wins over the order of
  // reports: the file at 3 runs to 35, though 40 is reported first.
  const SizingCase cases[] = {
      {"camera file ended 100 sectors on is raised to its minimum", 100000,
       {{0, 1000, 0, 1000}, {1, 1100, 4000, 1100}}, {kCameraMin, 4000}},
      {"camera file ended 29,000 sectors on is lowered to its maximum", 100000,
       {{0, 1000, 0, 1000}, {1, 30000, 4000, 30000}}, {kCameraMax, 4000}},
      {"camera file within its limits", 100000,
       {{0, 1000, 0, 1000}, {3, 7000, 1, 7000}}, {6000 * 2048, 1}},
      {"camera file open at the end gets the rest of the medium without minimum", 100000,
       {{0, 99000, 0, 99000}}, {2048000}},
      {"camera file open at the end is lowered to its maximum", 100000,
       {{0, 10, 0, 10}}, {kCameraMax}},
      {"unwritten limits mean no bounds", 100000,
       {{1, 10, 0, 10}, {3, 14, 0, 14}, {0, 100, 50, 100}}, {4 * 2048, 86 * 2048, 50}},
      {"a file of the same type ends it, in the same chunk", 64,
       {{1, 3, 0, 3}, {1, 9, 0, 9}}, {6 * 2048, 55 * 2048}},
      {"an open file spans chunks until the next file", 64,
       {{1, 3, 0, 3}, {3, 40, 100, 40}}, {37 * 2048, 100}},
      {"several open files each end at the next file on the medium", 64,
       {{1, 12, 0, 12}, {3, 10, 0, 10}, {0, 20, 0, 20}}, {8 * 2048, 2 * 2048, 44 * 2048}},
      {"open files at one sector end at the same next file", 64,
       {{1, 12, 0, 12}, {3, 12, 0, 12}, {0, 20, 0, 20}}, {8 * 2048, 8 * 2048, 44 * 2048}},
      {"a type that gives no limits keeps size 0", 64,
       {{2, 10, 0, 10}, {1, 20, 300, 20}}, {0, 300}},
      {"a type that gives no limits keeps size 0 at the end too", 64,
       {{2, 10, 0, 10}}, {0}},
      {"a file before the open one does not end it", 64,
       {{1, 5, 0, 5}, {3, 2, 700, 2}, {3, 10, 800, 10}}, {5 * 2048, 700, 800}},
      {"a file at the same sector does not end it", 64,
       {{1, 5, 0, 5}, {3, 5, 700, 5}}, {59 * 2048, 700}},
      {"a file reported late, when it closed, does not end a later open file", 2000,
       {{1, 1000, 0, 1000}, {3, 500, 900, 1010}, {3, 1200, 5, 1200}}, {200 * 2048, 900, 5}},
      {"the nearest later file ends an open one, whichever type reports first", 64,
       {{3, 3, 0, 3}, {1, 40, 100, 40}, {3, 35, 200, 35}}, {32 * 2048, 100, 200}},
      {"a file opened in a chunk ends at another type's nearer file in that chunk", 64,
       {{1, 33, 0, 33}, {1, 45, 5, 45}, {3, 36, 10, 36}}, {3 * 2048, 5, 10}},
      {"a negative reported size leaves the size open", 64,
       {{1, 8, -5, 8}, {3, 12, 1, 12}}, {4 * 2048, 1}},
  };
  for (const SizingCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRawFileType camera("tif", "TIFF Image File");
    FakeRawFileType open("jpg", "JPEG Graphics file");
    FakeRawFileType refuses("x3f", "Sigma/Foveon X3 raw picture");
    FakeRawFileType other("zip", "ZIP file");
    camera.SetLimits(kCameraMin, kCameraMax);
    refuses.RefuseLimits();
    FakeRawFileType* types[] = {&camera, &open, &refuses, &other};
    // Only chunks that hold a report are scanned, which spares a 100000-sector case most of its
    // 6250 chunks.
    std::vector<u64> chunks;
    for (const SizingHit& hit : c.hits) {
      // In the late case the file at 500 is reported in the chunk at 1008, after the open file at
      // 1000 was found in the chunk at 992. Since 500 lies before 1000, the open file runs on to
      // 1200, 200 sectors.
      types[hit.type]->AddHit(hit.start, hit.size, hit.reportAt);
      chunks.push_back(hit.reportAt / kChunkSectors);
    }
    std::sort(chunks.begin(), chunks.end());
    // A chunk scanned twice would report its hits twice, so each is kept once. The sort puts them
    // in medium order and brings repeats together, which unique needs.
    chunks.erase(std::unique(chunks.begin(), chunks.end()), chunks.end());

    RawTypeRegistration registration({&camera, &open, &refuses, &other});
    testsupport::LoggingVolume volume(c.totalSectors);
    KRawFileSystem reader;
    reader.SetVolume(&volume);
    ASSERT_EQ(reader.Begin_ScanFS(), 0);
    for (u64 chunk : chunks) ScanChunkHolding(reader, chunk * kChunkSectors);
    ASSERT_EQ(reader.End_ScanFS(), 0);

    std::vector<i64> sizes;
    // The nodes come in the order they were made, by chunk and then by registry order, not by
    // start sector.
    for (const FileNode* hit : HitNodes(reader)) sizes.push_back(hit->size);
    EXPECT_EQ(sizes, c.expected);
  }
}

// A type that refuses its limits gets no size from the reader, so its hit stays in the node table
// with 0, and BuildTree leaves out the file together with its folder. The jpg file runs from 20 to
// the end at 32, which is 12 sectors.
TEST(RawFileSystemScan, FilesLeftWithoutSizeStayOutOfTheTree) {
  FakeRawFileType refuses("x3f", "Sigma/Foveon X3 raw picture");
  FakeRawFileType open("jpg", "JPEG Graphics file");
  refuses.RefuseLimits();
  refuses.AddHit(2, 0);
  open.AddHit(20, 0);
  RawTypeRegistration registration({&refuses, &open});
  MemoryVolume volume = PatternVolume(32);
  KRawFileSystem reader;

  RunPass(reader, volume);

  // Shows that the type was asked for its limits, so the size 0 comes from the refusal.
  EXPECT_GT(refuses.limitQueries, 0);
  ASSERT_EQ(HitNodes(reader).size(), 2u);
  EXPECT_EQ(HitNodes(reader)[0]->size, 0);
  EXPECT_EQ(HitNodes(reader)[1]->size, 12 * 2048);
  KFileTree tree;
  ASSERT_EQ(reader.BuildTree(&tree), 0);
  EXPECT_EQ(RenderSorted(tree.GetRoot()),
            "(Files found via Deep Scan)[JPEG Graphics file(1)[Recoverd_jpg_file(1).jpg]]");
}

// The pass stops after two chunks, 32 sectors. End_ScanFS sizes an open file by the length of the
// medium, not by how far the pass came: 100 - 20 is 80 sectors. The hit at 60 belongs to the chunk
// at 48, so it gets no node.
TEST(RawFileSystemScan, AStoppedPassSizesOpenFilesToTheEndOfTheMedium) {
  FakeRawFileType open("jpg", "JPEG Graphics file");
  open.AddHit(20, 0);
  open.AddHit(60, 0);  // in a chunk the pass never reaches
  RawTypeRegistration registration({&open});
  MemoryVolume volume = PatternVolume(100);
  KRawFileSystem reader;

  RunPass(reader, volume, 2);

  ASSERT_EQ(HitNodes(reader).size(), 1u);
  EXPECT_EQ(HitNodes(reader)[0]->size, 80 * 2048);
  EXPECT_EQ(open.endScans, 1);
  EXPECT_STREQ(reader.GetNodeTable().GetAt(2)->name, "JPEG Graphics file(1)");
}

}  // namespace
}  // namespace deepscantest
