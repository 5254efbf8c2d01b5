// JPEG, GIF, Photoshop and Paint Shop Pro: files written field by field, sized by their
// walks from the header sector across blocks; the walks' bounds on what they read.
#include <gtest/gtest.h>

#include <string>

#include "Ostrel/Recognisers/WalkTestSupport.h"
#include "Recognisers/WalkCreators.h"

namespace walktest {
namespace {

using namespace std::string_view_literals;

using recogtest::MemoryVolume;
using recogtest::ScanImage;
using recogtest::StartScan;

Found Scan(IRawFileType* type, const std::vector<uint8_t>& image, int32_t block, uint64_t first = 0,
           IRawScanVolume* volume = nullptr) {
  return ScanImage(type, image, 2048, block, first, volume);
}

// ---------------------------------------------------------------- JPEG
Bytes& Segment(Bytes& b, uint8_t marker, size_t payload, char fill = 0x11) {
  b.Add(std::string{char(0xFF), char(marker)}).U16BE(uint16_t(payload + 2));
  return b.Fill(payload, fill);
}

// SOI, APP0 with the identifier, DQT, SOF0, DHT, SOS, entropy data up to end - 2, EOI.
std::string Jpeg(size_t end, std::string_view identifier = "JFIF", uint8_t frame = 0xC0) {
  Bytes b;
  b.Add("\xFF\xD8\xFF\xE0").U16BE(16).Add(identifier).Fill(10, 0);
  Segment(b, 0xDB, 65);
  Segment(b, frame, 15);
  Segment(b, 0xC4, 29);
  Segment(b, 0xDA, 10);
  b.Fill(end - 2 - b.size(), 0x5A).Add("\xFF\xD9");
  return b.data;
}

TEST(JpegWalk, SizesTheFileAtItsEndOfImageMarker) {
  const std::string jfif = Jpeg(70000);
  std::string lower = jfif;
  lower.replace(6, 4, "jFiF");
  std::string progressive = Jpeg(70000, "JFIF", 0xC2);
  const std::string small = Jpeg(400);
  struct Row {
    IRawFileType* (*creator)();
    std::string file;
    Found expected;
  };
  const Row rows[] = {
      {CreateJPGFileType, jfif, {{5, 70000}}},
      {CreateJPGFileType, lower, {{5, 70000}}},
      {CreateJPGFileType, progressive, {{5, 70000}}},  // C2 is stepped over up to the scan
      {CreateJPGFileType, small, {}},                  // 400 bytes: below 512
      {CreateJPGCameraFileType, jfif, {}},             // the camera type wants "Exif"
      {CreateJPGCameraFileType, Jpeg(9000, "exif"), {{5, 9000}}},
      {CreateJPGFileType, Jpeg(9000, "Exif"), {}},
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(50, {{5, r.file}}, 0x33);
    for (int32_t block : BlockSizes()) {
      auto type = StartScan(r.creator);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.substr(6, 4) << " block " << block;
    }
  }
}

TEST(JpegWalk, ThumbnailInsideAnApplicationSegmentIsSteppedOver) {
  Bytes b;
  b.Add("\xFF\xD8\xFF\xE1").U16BE(2 + 6 + 700).Add(std::string_view("Exif\0\0", 6));
  b.Add(Jpeg(700).substr(0, 700));  // a whole JPEG, its own FF D9 included
  Segment(b, 0xC0, 15);
  Segment(b, 0xDA, 10);
  b.Fill(5000, 0x22).Add("\xFF\xD9");
  const std::vector<uint8_t> image = Image(10, {{1, b.data}});
  auto type = StartScan(CreateJPGCameraFileType);
  EXPECT_EQ(Scan(type.get(), image, 16), (Found{{1, int64_t(b.size())}}));
}

TEST(JpegWalk, EndMarkerOnTheEdgeOfASearchChunk) {
  // The end search starts after the scan header at 2 + 18 + 69 + 19 + 33 + 14 = 155 and
  // reads 32,256-byte chunks. A marker whose bytes fall into two chunks is found too.
  const std::string base = Jpeg(70000);
  for (uint64_t at : {155u + 32254u, 155u + 32255u, 155u + 2 * 32256u - 1}) {
    std::string file = base;
    file[at] = char(0xFF);
    file[at + 1] = char(0xD9);
    const std::vector<uint8_t> image = Image(40, {{0, file}});
    auto type = StartScan(CreateJPGFileType);
    EXPECT_EQ(Scan(type.get(), image, 16), (Found{{0, int64_t(at + 2)}})) << at;
  }
}

TEST(JpegWalk, FalseHeaderReadsNoFurtherThanTheMaximum) {
  // A start-of-scan and nothing after it: no end-of-image marker anywhere.
  std::string file = Jpeg(3000);
  file.resize(2000);
  const std::vector<uint8_t> image = Image(4, {{0, file}});
  struct Row {
    int64_t maximum;  // 0: the default
    uint64_t reach;   // bytes
  };
  for (const Row& r : {Row{0, 0x4000000}, Row{100000, 100000}, Row{3000, 3000}}) {
    MemoryVolume volume(&image);
    auto type = StartScan(CreateJPGFileType);
    if (r.maximum) type->SetMaxFileSize(r.maximum);
    EXPECT_EQ(Scan(type.get(), image, 4, 0, &volume), Found{});
    // The cache reads whole 8 KiB windows: the last one holds the limit.
    EXPECT_LE(volume.furthest * 2048, r.reach + 8192) << r.maximum;
    EXPECT_GE(volume.furthest * 2048 + 8192, r.reach) << r.maximum;
  }
}

TEST(JpegWalk, BrokenSegmentChainsAreNotFiles) {
  std::string noMarker = Jpeg(9000);
  noMarker[20] = 0x00;  // where FF of the DQT segment belongs
  std::string tinyLength = Jpeg(9000);
  tinyLength[22] = 0x00;
  tinyLength[23] = 0x01;  // DQT length 1
  std::string noScan = Jpeg(9000);
  noScan.resize(150);  // ends before SOS: the chain runs into zero bytes
  for (const std::string& file : {noMarker, tinyLength, noScan}) {
    const std::vector<uint8_t> image = Image(8, {{0, file}});
    auto type = StartScan(CreateJPGFileType);
    EXPECT_EQ(Scan(type.get(), image, 16), Found{});
  }
}

// ---------------------------------------------------------------- GIF
// Header, screen and global colour table of 4 entries, a graphic control extension, a
// comment, one image of data sub-blocks of 255 bytes, then the trailer at trailerAt.
std::string Gif(uint16_t width, uint16_t height, size_t trailerAt, std::string_view version = "GIF89a") {
  Bytes b;
  b.Add(version).U16LE(width).U16LE(height).Add("\x81\0\0"sv).Fill(12, 0x40);
  b.Add("\x21\xF9\x04\x00\x0A\x00\x00\x00"sv);
  b.Add("\x21\xFE\x05" "hello" "\x03" "abc" "\x00"sv);
  b.Add("\x2C"sv).U16LE(0).U16LE(0).U16LE(width).U16LE(height).Add("\x00\x08"sv);
  // Data sub-blocks up to the zero size byte just before the trailer.
  for (size_t room = trailerAt - 1 - b.size(); room > 0;) {
    size_t n = room > 256 ? 255 : room - 1;
    if (room == 257) n = 254;  // leave two bytes, not one, for the last sub-block
    b.Add(std::string(1, char(n))).Fill(n, 0x55);
    room -= n + 1;
  }
  b.Add("\x00"sv).Add("\x3B"sv);
  return b.data;
}

TEST(GifWalk, SizesTheFileOneByteBeyondItsTrailer) {
  const std::string gif = Gif(100, 100, 2999);
  ASSERT_EQ(gif.size(), 3000u);
  ASSERT_EQ(gif[2999], ';');
  struct Row {
    std::string file;
    Found expected;
  };
  const Row rows[] = {
      {gif, {{3, 3001}}},
      {Gif(100, 100, 2999, "GIF87a"), {{3, 3001}}},
      {Gif(4, 100, 2999), {}},                  // screen narrower than 8
      {Gif(100, 1000, 0x40010), {}},            // trailer beyond 256 KiB
      {Gif(100, 1000, 0x3F000), {{3, 0x3F002}}},
      {Gif(100, 100, 200), {}},                 // 202 bytes: below 256
      {Gif(100, 2, 5000), {}},                  // more sub-blocks than 8 x height
      {"GIF89b" + gif.substr(6, 2994), {}},
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(4, {{3, r.file}}, 0x77);
    for (int32_t block : BlockSizes()) {
      auto type = StartScan(CreateGIFFileType);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.size() << " block " << block;
    }
  }
}

TEST(GifWalk, WalkWithoutATrailerStopsAtItsLimit) {
  // Sub-blocks of a comment that never end: the walk stops at 256 KiB, not at 8 x height
  // x 255 bytes.
  Bytes b;
  b.Add("GIF89a"sv).U16LE(100).U16LE(60000).Add("\0\0\0"sv).Add("\x21\xFE"sv);
  while (b.size() < 0x50000) b.Add("\xFF"sv).Fill(255, 0x21);
  const std::vector<uint8_t> image = Image(1, {{0, b.data}});
  MemoryVolume volume(&image);
  auto type = StartScan(CreateGIFFileType);
  EXPECT_EQ(Scan(type.get(), image, 1, 0, &volume), Found{});
  EXPECT_LE(volume.furthest * 2048, 0x40000u + 8192u);
}

// ---------------------------------------------------------------- Photoshop
std::string Psd(uint16_t channels, uint32_t height, uint32_t width, uint16_t compression,
                std::initializer_list<uint32_t> sections, uint16_t rowBytes, uint16_t version = 1) {
  Bytes b;
  b.Add("8BPS"sv).U16BE(version).Fill(6, 0).U16BE(channels).U32BE(height).U32BE(width).U16BE(8).U16BE(3);
  for (uint32_t length : sections) b.U32BE(length).Fill(length, 0x10);
  b.U16BE(compression);
  if (compression == 1) {
    for (uint64_t i = 0; i < uint64_t(channels) * height; ++i) b.U16BE(rowBytes);
    b.Fill(size_t(channels) * height * rowBytes, 0x66);
  }
  return b.data;
}

TEST(PsdWalk, RunLengthImagesAreSizedByTheirRowTable) {
  const int64_t sized = 40 + (0 + 40 + 300) + 600 + 15000;
  struct Row {
    std::string file;
    Found expected;
  };
  const Row rows[] = {
      {Psd(3, 100, 80, 1, {0, 40, 300}, 50), {{2, sized}}},
      {Psd(3, 100, 80, 0, {0, 40, 300}, 50), {}},   // raw data: not sized
      {Psd(3, 100, 80, 2, {0, 40, 300}, 50), {}},   // unknown compression
      {Psd(3, 100, 80, 1, {0, 40, 300}, 50, 2), {}},  // version 2 (large document)
      {Psd(3, 30001, 80, 1, {0, 0, 0}, 0), {}},
      {Psd(3, 10, 30001, 1, {0, 0, 0}, 0), {}},
      {Psd(3, 30000, 30000, 1, {0, 0, 0}, 0), {{2, 40 + 180000}}},
      {Psd(56, 2, 2, 1, {0, 0, 0}, 1), {{2, 40 + 224 + 112}}},
      {Psd(57, 2, 2, 1, {0, 0, 0}, 1), {}},          // more channels than the format has
      {Psd(0, 2, 2, 1, {0, 0, 0}, 1), {}},
      {Psd(1, 30, 30, 1, {0, 0, 0}, 1), {}},         // 40 + 60 + 30 = 130: below 256
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(4, {{2, r.file}}, 0x44);
    for (int32_t block : BlockSizes()) {
      auto type = StartScan(CreatePSDFileType);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.size() << " block " << block;
    }
  }
}

TEST(PsdWalk, LengthsFromTheFileAreBounded) {
  // Channel count and height at their largest: the row table is not read.
  {
    Bytes b;
    b.Add("8BPS"sv).U16BE(1).Fill(6, 0).U16BE(0xFFFF).U32BE(30000).U32BE(30000).U16BE(8).U16BE(3);
    b.U32BE(0).U32BE(0).U32BE(0).U16BE(1);
    const std::vector<uint8_t> image = Image(2, {{0, b.data}});
    MemoryVolume volume(&image);
    auto type = StartScan(CreatePSDFileType);
    EXPECT_EQ(Scan(type.get(), image, 2, 0, &volume), Found{});
    // At most the one cache window that holds the header.
    EXPECT_LE(volume.furthest, 4u);
  }
  // Section lengths whose sum passes 4 GiB: no wrap back into the file.
  {
    Bytes b;
    b.Add("8BPS"sv).U16BE(1).Fill(6, 0).U16BE(3).U32BE(10).U32BE(10).U16BE(8).U16BE(3);
    b.U32BE(0xFFFFFFF0u).U32BE(0xFFFFFFF0u).U32BE(0xFFFFFFF0u).U16BE(1).Fill(64, 0);
    const std::vector<uint8_t> image = Image(2, {{0, b.data}});
    auto type = StartScan(CreatePSDFileType);
    EXPECT_EQ(Scan(type.get(), image, 2), Found{});
  }
  // A file larger than the maximum is reported at the maximum.
  {
    const std::vector<uint8_t> image = Image(20, {{0, Psd(3, 100, 80, 1, {0, 40, 300}, 50)}});
    auto type = StartScan(CreatePSDFileType);
    type->SetMaxFileSize(10000);
    EXPECT_EQ(Scan(type.get(), image, 16), (Found{{0, 10000}}));
  }
}

// ---------------------------------------------------------------- Paint Shop Pro
std::string Psp(int blocks, uint32_t contents = 100) {
  Bytes b;
  b.Add("Paint Shop Pro Image File\n\x1A\0\0\0\0\0"sv).U16LE(7).U16LE(0);
  for (int i = 0; i < blocks; ++i) b.Add("~BK\0"sv).U16LE(uint16_t(i)).U32LE(contents).Fill(contents, char(i));
  return b.data;
}

TEST(PspWalk, SizedByItsChainOfMainBlocks) {
  std::string brokenSecond = Psp(3);
  brokenSecond[36 + 110 + 2] = 'X';  // "~BX": the chain ends after the first block
  std::string huge = Psp(1);
  huge += std::string("~BK\0\1\0\xF0\xFF\xFF\xFF", 10);
  struct Row {
    std::string file;
    Found expected;
  };
  const Row rows[] = {
      {Psp(1), {}},
      {Psp(2), {{1, 36 + 2 * 110}}},
      {Psp(16), {{1, 36 + 16 * 110}}},
      {Psp(20), {{1, 36 + 16 * 110}}},  // the chain is followed for 16 blocks
      {Psp(2, 50), {}},                  // 36 + 120: below 256
      {brokenSecond, {}},
      {huge, {}},                        // a length near 4 GiB ends the chain
      {Psp(3, 5000), {{1, 36 + 3 * 5010}}},
  };
  for (const Row& r : rows) {
    const std::vector<uint8_t> image = Image(4, {{1, r.file}}, 0x7E);
    for (int32_t block : BlockSizes()) {
      auto type = StartScan(CreatePSPFileType);
      EXPECT_EQ(Scan(type.get(), image, block), r.expected) << r.file.size() << " block " << block;
    }
  }
}

}  // namespace
}  // namespace walktest
