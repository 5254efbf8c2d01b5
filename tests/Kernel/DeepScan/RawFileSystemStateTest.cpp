// The Deep Scan reader's state record in a scan-result file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FakeRawFileType.h"
#include "Kernel/DeepScan/KRawFileSystem.h"
#include "Kernel/support/MemoryVolume.h"
#include "RawScanPass.h"
#include "RawTypeRegistration.h"
#include "support/MemoryDataStream.h"
#include "support/TestSupport.h"

namespace deepscantest {
namespace {

using testsupport::MemoryDataStream;
using testsupport::MemoryVolume;

constexpr size_t kHeaderSize = KRawFileSystem::kStateHeaderSize;
// The header adds up as 4 bytes of stated sector size, 165 of description, 4 for the finished mark
// and 4 for the bytes per sector: 177. The node count follows directly, at offset 177.
static_assert(kHeaderSize == 177);

// Builds the value byte by byte, lowest first, so the stored order is checked whatever the host's
// own is. There is no bounds check: at + 3 has to lie inside bytes.
u32 U32At(const std::vector<u8>& bytes, size_t at) {
  return u32(bytes[at]) | u32(bytes[at + 1]) << 8 | u32(bytes[at + 2]) << 16 | u32(bytes[at + 3]) << 24;
}

// The count is asserted first because the loop indexes both tables by a's count. A failed
// assertion leaves only this helper, not the calling test.
void ExpectSameNodes(KRawFileSystem& loaded, KRawFileSystem& saved) {
  KFileNodeTable& a = loaded.GetNodeTable();
  KFileNodeTable& b = saved.GetNodeTable();
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (int i = 0; i < a.GetCount(); ++i) {
    const FileNode* x = a.GetAt(i);
    const FileNode* y = b.GetAt(i);
    EXPECT_STREQ(x->name, y->name);
    EXPECT_EQ(x->flags, y->flags) << y->name;
    EXPECT_EQ(x->size, y->size) << y->name;
    EXPECT_EQ(x->timeOrStart, y->timeOrStart) << y->name;
    EXPECT_EQ(x->typeIndex, y->typeIndex) << y->name;
    EXPECT_EQ(x->attributes, y->attributes) << y->name;
    EXPECT_EQ(x->status, y->status) << y->name;
    EXPECT_EQ(x->id, y->id) << y->name;
    EXPECT_EQ(x->parentId, y->parentId) << y->name;
    // The owner points to the reader holding the node, so after a load it must name loaded and not
    // the reader that was saved.
    EXPECT_EQ(x->owner, &loaded) << y->name;
  }
}

void ExpectEmpty(KRawFileSystem& reader) {
  EXPECT_EQ(reader.GetNodeTable().GetCount(), 0);
  // The -1 shows that the refused call leaves its output alone, while GetSectorSize below returns
  // 0 yet still writes 512.
  int count = -1;
  EXPECT_EQ(reader.GetFsCount(&count), 0);
  EXPECT_EQ(count, -1);
  FsInfo info;
  EXPECT_EQ(reader.GetFsInfo(0, &info), 0);
  EXPECT_EQ(reader.GetVolume(), nullptr);
  u32 bytesPerSector = 0;
  EXPECT_EQ(reader.GetSectorSize(&bytesPerSector), 0u);
  EXPECT_EQ(bytesPerSector, 512u);
}

class RawFileSystemState : public ::testing::Test {
 protected:
  RawFileSystemState()
      : m_Volume(testsupport::PatternBytes(64 * MemoryVolume::kSectorBytes, 3)),
        m_Gif("gif", "GIF Files"),
        m_Jpeg("jpg", "JPEG Graphics file") {
    m_Gif.AddHit(2, 3000);
    m_Jpeg.AddHit(9, 0);
    m_Gif.AddHit(30, 7777);
    // Registration precedes the reader because RawTypeRegistration needs to make the first
    // registry handle.
    m_pRegistration = std::make_unique<RawTypeRegistration>(std::vector<FakeRawFileType*>{&m_Gif, &m_Jpeg});
    m_pScanned = std::make_unique<KRawFileSystem>();
    RunPass(*m_pScanned, m_Volume);
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_EQ(m_pScanned->Save(&m_Saved), 1);
  }
  ~RawFileSystemState() override {
    // The reader goes first, while the recognisers it scanned with are still registered.
    m_pScanned.reset();
    m_pRegistration.reset();
  }

  MemoryVolume m_Volume;
  FakeRawFileType m_Gif;
  FakeRawFileType m_Jpeg;
  std::unique_ptr<RawTypeRegistration> m_pRegistration;
  std::unique_ptr<KRawFileSystem> m_pScanned;
  MemoryDataStream m_Saved;
};

TEST_F(RawFileSystemState, WritesTheRecordInItsLayout) {
  const std::vector<u8>& bytes = m_Saved.Bytes();
  ASSERT_GT(bytes.size(), kHeaderSize + 4);
  EXPECT_EQ(U32At(bytes, 0), 512u);                   // stated bytes per sector
  EXPECT_EQ(bytes[4] | bytes[5] << 8, 165);           // the description's record size
  EXPECT_EQ(U32At(bytes, 6), 0u);                     // type
  EXPECT_EQ(bytes[10] | bytes[11] << 8, 1);           // sectors per cluster
  EXPECT_EQ(U32At(bytes, 4 + 16), 64u);               // total sectors, low half
  EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[4 + 24]), "My Device");
  EXPECT_EQ(U32At(bytes, 4 + 152), 3u);               // files found
  EXPECT_EQ(U32At(bytes, 4 + 165), 1u);               // finished
  EXPECT_EQ(U32At(bytes, 4 + 165 + 4), 2048u);        // bytes per sector
  EXPECT_EQ(U32At(bytes, kHeaderSize), 7u);           // node count: root, Lost Files, 2 folders, 3 files
  // The root's name comes first, led by its length without a NUL, here 27.
  EXPECT_EQ(U32At(bytes, kHeaderSize + 4), std::strlen("(Files found via Deep Scan)"));
}

TEST_F(RawFileSystemState, LoadsBackWhatWasSavedAndRecoversFromIt) {
  KRawFileSystem loaded;
  MemoryDataStream in(m_Saved.Bytes());
  ASSERT_EQ(loaded.Load(&in), 1);
  // Reading exactly the record's length matters when other data follows it in the same stream.
  EXPECT_EQ(in.BytesRead(), m_Saved.Bytes().size());
  ExpectSameNodes(loaded, *m_pScanned);

  int count = 0;
  EXPECT_EQ(loaded.GetFsCount(&count), 1);
  EXPECT_EQ(count, 1);
  FsInfo a, b;
  ASSERT_EQ(loaded.GetFsInfo(0, &a), 1);
  ASSERT_EQ(m_pScanned->GetFsInfo(0, &b), 1);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof(FsInfo)), 0);
  EXPECT_EQ(loaded.GetVolume(), nullptr) << "the caller gives the volume again";

  // The record carries no volume, so one has to be set before files can be recovered.
  loaded.SetVolume(&m_Volume);
  for (FileNode* node : HitNodes(loaded)) {
    testsupport::ScratchDir dir;
    std::string path = (dir / node->name).string();
    ASSERT_EQ(loaded.RecoverFile(node, &path), 0) << node->name;
    EXPECT_EQ(testsupport::ReadWholeFile(path), m_Volume.BytesAt(node->timeOrStart, node->size)) << node->name;
  }

  // Saved again, the loaded state gives the same bytes.
  MemoryDataStream again;
  ASSERT_EQ(loaded.Save(&again), 1);
  EXPECT_EQ(again.Bytes(), m_Saved.Bytes());
}

TEST_F(RawFileSystemState, ATruncatedRecordFailsAndLeavesNothingBehind) {
  const std::vector<u8>& bytes = m_Saved.Bytes();
  KRawFileSystem none;
  EXPECT_EQ(none.Load(nullptr), 0);
  // Tries each prefix from 0 bytes to one short of the full record, so cuts inside fields and
  // between them are both covered.
  for (size_t length = 0; length < bytes.size(); ++length) {
    KRawFileSystem loaded;
    MemoryDataStream in(std::vector<u8>(bytes.begin(), bytes.begin() + static_cast<long>(length)));
    EXPECT_EQ(loaded.Load(&in), 0) << "cut at " << length;
    EXPECT_LE(in.BytesRead(), length);
    ExpectEmpty(loaded);
  }
}

TEST_F(RawFileSystemState, AFailedLoadForgetsAnEarlierState) {
  KRawFileSystem loaded;
  MemoryDataStream good(m_Saved.Bytes());
  ASSERT_EQ(loaded.Load(&good), 1);
  // A volume is set so that ExpectEmpty's null check proves the failed load dropped it.
  loaded.SetVolume(&m_Volume);

  std::vector<u8> bytes = m_Saved.Bytes();
  bytes[kHeaderSize] = 0xFF;  // node count 65535: far more nodes than the record holds
  bytes[kHeaderSize + 1] = 0xFF;
  MemoryDataStream bad(bytes);
  EXPECT_EQ(loaded.Load(&bad), 0);
  ExpectEmpty(loaded);
}

TEST_F(RawFileSystemState, AnUnterminatedLabelIsCutAtItsField) {
  std::vector<u8> bytes = m_Saved.Bytes();
  // Fills all 128 bytes of the label field, its NUL included; the load has to give up the last one
  // for a terminator, leaving 127.
  std::memset(&bytes[4 + 24], 'x', 128);
  KRawFileSystem loaded;
  MemoryDataStream in(bytes);
  ASSERT_EQ(loaded.Load(&in), 1);
  FsInfo info;
  ASSERT_EQ(loaded.GetFsInfo(0, &info), 1);
  EXPECT_EQ(std::string(info.label), std::string(127, 'x'));
}

TEST_F(RawFileSystemState, AShortWriteIsReported) {
  // The limits stop the write at once, inside the first field, one byte short of the header, right
  // before the node count, and at 187, two characters into the root's name (177 + 4 + 4 = 185).
  for (size_t limit : {size_t{0}, size_t{3}, kHeaderSize - 1, kHeaderSize, kHeaderSize + 10}) {
    MemoryDataStream out;
    out.SetWriteLimit(limit);
    EXPECT_EQ(m_pScanned->Save(&out), 0) << "room for " << limit << " bytes";
  }
  EXPECT_EQ(m_pScanned->Save(nullptr), 0);
}

}  // namespace
}  // namespace deepscantest
