// Canon CRW: open from the header until a sector shows one of the camera's end texts,
// then sized by the root directory of the heap, which must point back at itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Ostrel/Recognisers/WalkTestSupport.h"
#include "Recognisers/WalkCreators.h"

namespace walktest {
namespace {

using namespace std::string_view_literals;
using recogtest::ScanImage;
using recogtest::StartScan;

constexpr uint32_t kSector = 2048;

struct CrwLayout {
  size_t directoryAt;     // file offset of the root directory
  int entries = 3;        // of which the first has tag 0x2005
  int64_t offsetError = 0;  // added to the directory's own offset stored after it
  std::string_view text = "Canon EOS";
  size_t textAt = 0;      // 0: in the sector that holds the directory
};

// The header, filler up to the root directory, the directory and its offset: the file
// ends right after them.
std::string Crw(const CrwLayout& l) {
  Bytes b;
  b.Add("II\x1A\0\0\0HEAPCCDR\x02\0\x01\0"sv).Fill(8, 0);
  b.Fill(l.directoryAt - b.size(), 0x41);
  b.U16LE(uint16_t(l.entries));
  for (int i = 0; i < l.entries; ++i) b.U16LE(i == 0 ? 0x2005 : uint16_t(0x2007 + i)).U32LE(1000).U32LE(26);
  b.U32LE(uint32_t(int64_t(l.directoryAt) - 26 + l.offsetError));
  const size_t textAt = l.textAt ? l.textAt : l.directoryAt / kSector * kSector + 100;
  if (!l.text.empty()) b.data.replace(textAt, l.text.size(), l.text);
  return b.data;
}

Found Scan(IRawFileType* type, const std::vector<uint8_t>& image, int32_t block) {
  return ScanImage(type, image, kSector, block, 0);
}

TEST(CrwWalk, RootDirectoryEndsTheFile) {
  const std::string big = Crw({4999964});
  ASSERT_EQ(big.size(), 5000000u);
  struct Row {
    std::string file;
    Found expected;
  };
  const Row rows[] = {
      {big, {{3, 5000000}}},
      {Crw({5000, 2, 0, "CRW:EOS"}), {{3, 5000 + 26}}},
      {Crw({5000, 5, 0, "CMOS RAW IMAGE"}), {{3, 5000 + 56}}},
      {Crw({5000, 4, 0, "Firmware Version"}), {{3, 5000 + 46}}},
      {Crw({900, 3, 0, "Canon EOS", 50}), {{3, 900 + 36}}},   // all in the header sector
      {Crw({300, 3, 0, "Canon EOS", 50}), {}},                // 336 bytes: below 512
      {Crw({5000, 4, 1}), {}},                                // stored offset one off
      {Crw({5000, 6, 0}), {}},                                // six entries: not a root directory
      {Crw({70000, 3, 0, "Canon EOS", 2048 + 10}), {}},       // directory beyond the window
      {Crw({64000, 3, 0, "Canon EOS", 2048 + 10}), {{3, 64036}}},
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(uint32_t(r.file.size() / kSector + 8), {{3, r.file}}, 0x41);
    for (int32_t block : {1, 3, 16, 1 << 20}) {
      auto type = StartScan(CreateCRWFileType);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.size() << " block " << block;
    }
  }
}

TEST(CrwWalk, EndTextsCountOnlyWhollyInsideASector) {
  // "Canon EOS" ending on the sector's last byte, or split over two sectors, is not seen:
  // the file stays open and the next header closes it.
  for (size_t textAt : {2 * kSector - 9, 2 * kSector - 4}) {
    const std::string file = Crw({2 * kSector + 500, 3, 0, "Canon EOS", textAt});
    const std::vector<uint8_t> image = Image(12, {{1, file}, {8, Crw({1000, 3, 0, "Canon EOS", 20})}});
    auto type = StartScan(CreateCRWFileType);
    EXPECT_EQ(Scan(type.get(), image, 4), (Found{{1, 7 * 2048}, {8, 1036}})) << textAt;
  }
}

TEST(CrwWalk, FileWithoutEndTextsEndsAtTheNextHeader) {
  const std::string silent = Crw({10000, 3, 0, ""});
  const std::vector<uint8_t> image = Image(20, {{2, silent}, {11, Crw({3000})}});
  for (int32_t block : {1, 5, 16}) {
    auto type = StartScan(CreateCRWFileType);
    EXPECT_EQ(Scan(type.get(), image, block), (Found{{2, 9 * 2048}, {11, 3036}})) << block;
    // An open file is dropped when the scan ends.
    const std::vector<uint8_t> alone = Image(10, {{2, silent}});
    type->BeginScan();
    EXPECT_EQ(Scan(type.get(), alone, block), Found{});
  }
}

TEST(CrwWalk, MismatchedOffsetIsTraced) {
  setenv("ORVANE_DEBUG_OUTPUT", "1", 1);
  const std::vector<uint8_t> image = Image(6, {{0, Crw({5000, 4, 1})}});
  auto type = StartScan(CreateCRWFileType);
  testing::internal::CaptureStderr();
  EXPECT_EQ(Scan(type.get(), image, 16), Found{});
  const std::string trace = testing::internal::GetCapturedStderr();
  unsetenv("ORVANE_DEBUG_OUTPUT");
  EXPECT_NE(trace.find("4975 vs 4974\r\n"), std::string::npos) << trace;
}

TEST(CrwWalk, SizeIsCappedAtTheMaximum) {
  const std::vector<uint8_t> image = Image(8, {{0, Crw({9000})}});
  auto type = StartScan(CreateCRWFileType);
  type->SetMaxFileSize(4000);
  EXPECT_EQ(Scan(type.get(), image, 16), (Found{{0, 4000}}));
}

}  // namespace
}  // namespace walktest
