// MP3 frame walks and MP4-family box walks over streams written frame by frame and box
// by box.
#include <gtest/gtest.h>

#include <string>

#include "Ostrel/Recognisers/WalkTestSupport.h"
#include "Recognisers/WalkCreators.h"

namespace walktest {
namespace {

using namespace std::string_view_literals;
using namespace std::string_literals;
using recogtest::ScanImage;
using recogtest::StartScan;

Found Scan(IRawFileType* type, const std::vector<uint8_t>& image, int32_t block, uint64_t first = 0) {
  return ScanImage(type, image, 2048, block, first);
}

// ---------------------------------------------------------------- MP3
struct FrameRule {
  uint8_t bitrate;  // index
  uint8_t rate;     // index
  int length;       // bytes of a frame without padding
};
constexpr FrameRule k128At44 = {9, 0, 417};  // 144000 * 128 / 44100 = 417
// 144000 * 32 / 32000 is exactly 144, so these frames need no padding and sizes come out as plain
// multiples.
constexpr FrameRule k32At32 = {1, 2, 144};

// count frames; every padEvery-th frame (from the second) carries the padding byte.
std::string Frames(int count, FrameRule rule, int padEvery = 0) {
  Bytes b;
  for (int i = 0; i < count; ++i) {
    const bool pad = padEvery > 0 && i % padEvery == padEvery - 1;
    // The third header byte holds the bitrate index in its high four bits, the rate index in the
    // next two and the padding flag below: 9 and 0 give 0x90, or 0x92 with padding.
    b.Add("\xFF\xFB"sv).Add(std::string{char(rule.bitrate << 4 | rule.rate << 2 | (pad ? 2 : 0)), char(0xC4)});
    // The length includes the 4 header bytes. The filler holds no 0xFF, so no frame header can
    // appear inside a frame.
    b.Fill(size_t(rule.length + (pad ? 1 : 0) - 4), 0x55);
  }
  return b.data;
}

// Puts the first frame at firstFrameAt, which must be at least 10, the length of the tag header.
// The tag's own size field says 2048 whatever the argument, so a first frame found at 300 was not
// located by that field.
std::string Id3(size_t firstFrameAt) {
  Bytes b;
  b.Add("ID3\x03\0\0\0\0\x10\0"sv).Fill(firstFrameAt - 10, 0x20);
  return b.data;
}

// A reported size is the first frame's offset, plus the frame count times the first frame's
// length, plus 4096 and whatever a trailing "ID3" adds. In the first row 40 of the 1000 frames
// carry a padding byte, and those 40 bytes are left out. 512 frames are reported while 511 are
// not.
TEST(Mp3Walk, FramesTimesTheFirstFramesLength) {
  struct Row {
    std::string file;
    Found expected;
  };
  const Row rows[] = {
      {Frames(1000, k128At44, 25), {{4, 1000 * 417 + 4096}}},
      {Frames(500, k128At44, 25), {}},
      {Frames(512, k32At32), {{4, 512 * 144 + 4096}}},
      {Frames(511, k32At32), {}},
      {Id3(300) + Frames(600, k32At32), {{4, 300 + 600 * 144 + 4096}}},
      {Id3(128) + Frames(520, k32At32), {}},        // first frame right at offset 128
      {Frames(600, k32At32) + "ID3" + std::string(500, 'x'), {{4, 600 * 144 + 128 + 4096}}},
      {Frames(600, k32At32) + std::string(40, '\0') + "ID3", {{4, 600 * 144 + 168 + 4096}}},
      {Id3(300) + Frames(600, k32At32) + "ID3", {{4, 300 + 600 * 144 + 4096}}},  // only FF FB headers look
      {Frames(30001, k32At32), {{4, 30000 * 144 + 4096}}},                          // at most 30,000 frames
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(uint32_t(r.file.size() / 2048 + 40), {{4, r.file}});
    for (int32_t block : {1, 16, 1 << 20}) {
      // A new object for every scan, because a type remembers the files it has reported and would
      // pass over headers inside them.
      auto type = StartScan(CreateMP3FileType);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.size() << " block " << block;
    }
  }
}

TEST(Mp3Walk, ReservedSampleRate) {
  std::string first = Frames(600, k32At32);
  // Turns the third byte from 0x18 into 0x1C, setting both rate bits.
  first[2] = char(first[2] | 0x0C);  // rate index 3 on the first frame: no walk
  std::string later = Frames(600, k32At32);
  // The third header byte of the sixth frame, at 144 * 5 + 2 = 722. All 600 frames still count
  // towards the size.
  later[144 * 5 + 2] = char(later[144 * 5 + 2] | 0x0C);  // a later frame keeps the rate before it
  const std::vector<uint8_t> a = Image(60, {{0, first}}), b = Image(60, {{0, later}});
  auto type = StartScan(CreateMP3FileType);
  EXPECT_EQ(Scan(type.get(), a, 16), Found{});
  EXPECT_EQ(Scan(type.get(), b, 16), (Found{{0, 600 * 144 + 4096}}));
}

TEST(Mp3Walk, HeadersInsideAReportedFileAreNotFilesOfTheirOwn) {
  // 7,111 frames of 144 bytes end in the file's 500th sector: sectors 100 to 600.
  const std::vector<uint8_t> file = Image(700, {{100, Frames(7111, k32At32)}});
  const Found fileFound = {{100, 7111 * 144 + 4096}};
  const int64_t otherSize = 600 * 144 + 4096;
  struct Row {
    uint64_t at;
    bool reported;
  };
  // 7,111 * 144 = 1,023,984 bytes fill sectors 100 to 599. Headers at 101 and 599 are inside and
  // stay unreported, while the file's own first sector is reported again. Sector 600 is reported
  // too, although the size with its extra 4096 bytes reaches into sector 601, so that extra does
  // not widen the range.
  for (const Row& r : {Row{300, false}, Row{101, false}, Row{599, false}, Row{100, true}, Row{600, true}}) {
    const std::vector<uint8_t> other = Image(uint32_t(r.at + 60), {{r.at, Frames(600, k32At32)}});
    auto type = StartScan(CreateMP3FileType);
    // No BeginScan may come between this scan and the next, or the remembered file would be gone.
    ASSERT_EQ(Scan(type.get(), file, 16), fileFound);
    Found expected;
    if (r.reported) expected = {{r.at, otherSize}};
    EXPECT_EQ(Scan(type.get(), other, 16), expected) << r.at;
  }
  // A new scan forgets the last one's files.
  const std::vector<uint8_t> other = Image(360, {{300, Frames(600, k32At32)}});
  auto type = StartScan(CreateMP3FileType);
  ASSERT_EQ(Scan(type.get(), file, 16), fileFound);
  type->EndScan();
  type->BeginScan();
  EXPECT_EQ(Scan(type.get(), other, 16), (Found{{300, otherSize}}));
}

// Uncapped, the file would be reported with 600 * 144 + 4096 = 90,496 bytes.
TEST(Mp3Walk, SizeIsCappedAtTheMaximum) {
  const std::vector<uint8_t> image = Image(60, {{0, Frames(600, k32At32)}});
  auto type = StartScan(CreateMP3FileType);
  type->SetMaxFileSize(20000);
  EXPECT_EQ(Scan(type.get(), image, 16), (Found{{0, 20000}}));
}

// ---------------------------------------------------------------- MP4 family
std::string Box(uint32_t size, std::string_view type, size_t contents = SIZE_MAX) {
  Bytes b;
  b.U32BE(size).Add(type).Fill(contents == SIZE_MAX ? size - 8 : contents, 0x3C);
  return b.data;
}

// The literals are split because "\x14f" would read as one longer hex escape, and the s suffix
// keeps the embedded zero bytes. The first four bytes are the box's own size, here 0x14 = 20.
const std::string kIsom = "\0\0\0\x14" "ftypisom\0\0\x02\0" "mp41"s;
const std::string kMsnv = "\0\0\0\x14" "ftypMSNV\0\0\x02\0" "MSNV"s;
// The split before "3gp4" is needed as well: "\03" would be a single octal escape.
const std::string k3gp4 = "\0\0\0\x14" "ftyp3gp4\0\0\x02\0" "3gp4"s;
const std::string k3gp5 = "\0\0\0\x20" "ftyp3gp5\0\0\x03\0" "3gp53gp43g2aisom"s;
const std::string kM4a = "\0\0\0\x20" "ftypM4A \0\0\0\0" "M4A mp42isom\0\0\0\0"s;

TEST(Mp4Walk, SizedByTheBoxesAfterTheFileTypeBox) {
  const std::string mdat = Box(1000000, "mdat"), moov = Box(20000, "moov");
  struct Row {
    IRawFileType* (*creator)();
    std::string file;
    Found expected;
  };
  // Sizes add up whole boxes from the file type box on: 20 + 1,000,000 + 20,000 = 1,020,020 in the
  // first row, where the unknown "abcd" ends the walk uncounted. Once "mdat", "moov" and one
  // "free" are in, a second "free" is not added. If the very first box after the file type box is
  // not one the type accepts, nothing is reported.
  const Row rows[] = {
      {CreateMP4FileType, kIsom + mdat + moov + Box(64, "abcd"), {{2, 1020020}}},
      {CreateMP4FileType, kIsom + mdat + moov + Box(100, "free"), {{2, 1020120}}},
      {CreateMP4FileType, kIsom + mdat + moov + Box(100, "free") + Box(100, "free"), {{2, 1020120}}},
      {CreateMP4FileType, kMsnv + Box(600, "uuid") + Box(64, "junk"), {{2, 620}}},
      {CreateMP4FileType, kIsom + Box(64, "skip"), {}},
      {CreateMP4FileType, k3gp4 + mdat, {}},  // another type's box
      {CreateM4AFileType, kM4a + Box(8, "free") + mdat + moov, {{2, 32 + 8 + 1020000}}},
      {CreateM4AFileType, kM4a + Box(600, "uuid"), {}},  // no "uuid" for M4A
      {Create3GPFileType, k3gp4 + Box(64, "skip"), {}},
      {Create3GPFileType, k3gp4 + moov + mdat, {{2, 1020020}}},
      {Create3GPFileType, k3gp5 + mdat + Box(16, "uuid") + Box(8, "free"), {{2, 32 + 1000024}}},
      // Walks that end below 512 bytes leave the size to the host, complete or not.
      {CreateMP4FileType, kIsom + Box(8, "free") + Box(64, "junk"), {{2, 0}}},
      {CreateMP4FileType, kIsom + Box(8, "free") + Box(8, "free") + Box(8, "free"), {{2, 0}}},
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(uint32_t(r.file.size() / 2048 + 4), {{2, r.file}}, 0x01);
    // The header after "mdat" lies about a million bytes on, outside a block of 1 or 16 sectors,
    // so the walk must give the same size when it reads beyond the block.
    for (int32_t block : {1, 16, 1 << 20}) {
      auto type = StartScan(r.creator);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.size() << " block " << block;
    }
  }
}

TEST(Mp4Walk, FileTypeBoxesMatchByteForByte) {
  struct Row {
    IRawFileType* (*creator)();
    std::string ftyp;
    bool header;
  };
  std::string minor3 = kIsom;
  // Byte 14 belongs to the minor version, 00 00 02 00. Changing it alone is enough for the box to
  // be refused.
  minor3[14] = 3;
  std::string brand = kM4a;
  brand[23] = '4';  // "mp44"
  const Row rows[] = {
      {CreateMP4FileType, kIsom, true},  {CreateMP4FileType, kMsnv, true},  {CreateMP4FileType, minor3, false},
      {CreateMP4FileType, k3gp4, false}, {Create3GPFileType, k3gp4, true},  {Create3GPFileType, k3gp5, true},
      {Create3GPFileType, kIsom, false}, {CreateM4AFileType, kM4a, true},   {CreateM4AFileType, brand, false},
  };
  for (const Row& r : rows) {
    // The "mdat" box after each file type box is one that all three types accept, so only the file
    // type box decides whether something is found.
    const std::vector<uint8_t> image = Image(2, {{0, r.ftyp + Box(1000, "mdat")}});
    auto type = StartScan(r.creator);
    EXPECT_EQ(Scan(type.get(), image, 2).size(), r.header ? 1u : 0u) << r.ftyp.substr(8, 4);
  }
  // Sectors below 512 bytes hold no header.
  const std::vector<uint8_t> small = Image(8, {{0, kIsom + Box(2000, "mdat")}}, 0, 256);
  auto type = StartScan(CreateMP4FileType);
  // The 20-byte file type box would fit a 256-byte sector, so it is the sector size alone that
  // rules it out.
  EXPECT_EQ(ScanImage(type.get(), small, 256, 8, 0), Found{});
}

TEST(Mp4Walk, EverySizeIsCappedAtTheMaximum) {
  // A box near 4 GiB: the next box header lies beyond the reader's reach.
  const std::vector<uint8_t> huge = Image(2, {{0, kIsom + Box(0xFFFFFFF0u, "mdat", 64)}});
  auto type = StartScan(CreateMP4FileType);
  // 20 + 0xFFFFFFF0 passes the 32-bit range, yet the file is still reported, with the type's
  // default maximum as its size.
  EXPECT_EQ(Scan(type.get(), huge, 2), (Found{{0, 0x7FFFFFFF}}));

  const std::vector<uint8_t> complete =
      Image(600, {{0, kIsom + Box(1000000, "mdat") + Box(20000, "moov") + Box(100, "free")}});
  type->SetMaxFileSize(5000);
  EXPECT_EQ(Scan(type.get(), complete, 16), (Found{{0, 5000}}));
  // BeginScan brings back the default maximum, so the limit of 5000 holds only for the scan it was
  // set in and the full 1,020,120 bytes return.
  type->BeginScan();
  EXPECT_EQ(Scan(type.get(), complete, 16), (Found{{0, 1020120}}));
}

}  // namespace
}  // namespace walktest
