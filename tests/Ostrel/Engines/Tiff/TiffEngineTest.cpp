// The TIFF engine and the Olympus type over tool-made images and over directories
// written to break them.
#include <gtest/gtest.h>

#include <string>

#include "Engines/Tiff/KOrfFileType.h"
#include "Engines/Tiff/KTIFileType.h"
#include "Engines/Tiff/TiffDirectory.h"
#include "Engines/Tiff/TiffProxies.h"
#include "IRawFileType.h"
#include "Ostrel/Engines/EngineHarness.h"
#include "support/TestSupport.h"

namespace enginetest {
namespace {

// Field type codes of the TIFF format. An entry has four bytes for its value: room for four BYTE
// or ASCII, two SHORT, or one LONG or FLOAT. A RATIONAL takes eight bytes and so never fits.
constexpr uint16_t kShort = 3, kLong = 4, kAscii = 2, kByte = 1, kRational = 5, kFloat = 11;

// One 12-byte directory entry, held as plain numbers; BuildTiff applies the byte order when it
// writes them.
struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;  // SHORT: the first value low, the second high; BYTE/ASCII: first byte lowest
};

// A TIFF header and its first directory at dirOffset, in a file of fileSize bytes.
std::vector<uint8_t> BuildTiff(bool bigEndian, uint32_t dirOffset, const std::vector<Entry>& entries,
                               uint32_t fileSize = 4096, uint32_t nextDirectory = 0) {
  // The rest stays zero, so a built file carries no maker's name unless a test adds one. fileSize
  // must be at least 8 for the header.
  std::vector<uint8_t> bytes(fileSize, 0);
  bytes[0] = bytes[1] = bigEndian ? 'M' : 'I';
  PutU16(bytes, 2, 42, bigEndian);
  PutU32(bytes, 4, dirOffset, bigEndian);
  // A directory that does not fit is left out while the header still points at it, which the cases
  // at and above 32 MiB rely on. The sum is 64-bit so that a large dirOffset cannot wrap and pass
  // the check.
  if (uint64_t{dirOffset} + 2 + 12 * entries.size() + 4 > fileSize) return bytes;
  PutU16(bytes, dirOffset, static_cast<uint16_t>(entries.size()), bigEndian);
  uint64_t at = dirOffset + 2;
  for (const Entry& e : entries) {
    PutU16(bytes, at, e.tag, bigEndian);
    PutU16(bytes, at + 2, e.type, bigEndian);
    PutU32(bytes, at + 4, e.count, bigEndian);
    // Each SHORT is swapped by itself and the first one takes the first two bytes. 0x1234BEEF in a
    // big-endian file becomes BE EF 12 34; written as one 32-bit number it would put the second
    // value first.
    if (e.type == kShort) {
      PutU16(bytes, at + 8, static_cast<uint16_t>(e.value), bigEndian);
      PutU16(bytes, at + 10, static_cast<uint16_t>(e.value >> 16), bigEndian);
    } else if (e.type == kByte || e.type == kAscii) {
      // Single bytes have no byte order: 0x04030201 is stored as 01 02 03 04 in both kinds of
      // file.
      for (int i = 0; i < 4; ++i) bytes[at + 8 + static_cast<uint64_t>(i)] = static_cast<uint8_t>(e.value >> (8 * i));
    } else {
      PutU32(bytes, at + 8, e.value, bigEndian);
    }
    at += 12;
  }
  // at now stands just behind the last entry, where TIFF keeps the offset of the next directory; 0
  // ends the list.
  PutU32(bytes, at, nextDirectory, bigEndian);
  return bytes;
}

// Width, height, strip offset and strip byte count, in the ascending tag order TIFF asks for. The
// strip ends at offset + count, so OneStrip(8, 30000) ends at 30008. With countType kShort only
// the low 16 bits of count are stored.
std::vector<Entry> OneStrip(uint32_t offset, uint32_t count, uint16_t countType = kLong) {
  return {{256, kShort, 1, 100}, {257, kShort, 1, 100}, {273, kLong, 1, offset}, {279, countType, 1, count}};
}

// Reports of the six TIFF-family proxies for the file laid at `sector` of a medium.
std::vector<std::vector<Found>> ScanTiffFamilyAt(const Medium& medium, uint64_t sector) {
  CountingVolume volume(&medium.bytes());
  // The indexes the tests use follow this array, not EngineType: DCR is 3 and SRF is 4 here, the
  // reverse of their order in the enum.
  TypeHandle types[] = {Make<KTIFFFileType>(), Make<KNEFFileType>(), Make<KPEFFileType>(),
                        Make<KDCRFileType>(),  Make<KSRFFileType>(), Make<KCR2FileType>()};
  // The six proxies work through one engine instance, so one call covers them all. It must come
  // before the first question, because many tests lay different files at the same sector and an
  // older cached answer must not serve for the new file.
  types[0]->BeginScan();
  // The block holds a single sector, so a directory further into the file has to be read through
  // the volume.
  const RawScanBlock block = BlockOf(medium, sector, 1, &volume);
  std::vector<std::vector<Found>> found;
  for (TypeHandle& type : types) {
    RecordingSink sink;
    type->ScanThisFileType(&block, &sink);
    found.push_back(sink.found);
  }
  return found;
}

std::vector<std::vector<Found>> ScanTiffFamily(const std::vector<uint8_t>& file, uint64_t sector = 0) {
  Medium medium(sector + Medium::SectorsFor(file.size()) + 8);
  medium.Place(sector, file);
  return ScanTiffFamilyAt(medium, sector);
}

TEST(TiffEngine, AOneStripTiffAtSector500EndsWithItsDirectoryAfterTheStripInEitherByteOrder) {
  // The tool-made samples keep their directory and its out-of-line values (1458 bytes in
  // all) after the strip, which ends at 1208; the built ones have a four-entry directory
  // at 30008.
  const std::vector<uint8_t> samples[] = {Sample("single_strip.tif"), Sample("single_strip_be.tif"),
                                          BuildTiff(false, 30008, OneStrip(8, 30000), 30200),
                                          BuildTiff(true, 30008, OneStrip(8, 30000, kShort), 30200)};
  // The built files end at 30008 + 2 + 48 + 4 = 30062: entry count, four entries of 12 bytes,
  // next-directory offset. That is beyond the strip end of 30008 and short of the 30200 bytes laid
  // down, so neither the strip nor the padding sets the size.
  const int64_t sizes[] = {1458, 1458, 30008 + 2 + 4 * 12 + 4, 30008 + 2 + 4 * 12 + 4};
  for (size_t i = 0; i < std::size(samples); ++i) {
    const auto found = ScanTiffFamily(samples[i], 500);
    EXPECT_EQ(found[0], (std::vector<Found>{{500, sizes[i]}})) << i;
    for (size_t t = 1; t < 6; ++t) EXPECT_TRUE(found[t].empty()) << i << " " << t;
  }
}

TEST(TiffEngine, DirectoriesAreTakenOrDroppedByTheirEntries) {
  std::vector<Entry> many;
  // Tags 300 to 428 rise by one and each entry is well formed, so the number of entries is the
  // only thing that can get this directory dropped.
  for (uint16_t g = 0; g < 129; ++g) many.push_back({static_cast<uint16_t>(300 + g), kShort, 1, 1});
  std::vector<Entry> most(many.begin(), many.begin() + 128);
  std::vector<Entry> strips = OneStrip(8, 30000);
  std::vector<Entry> badType = strips;
  badType[1].type = 13;
  std::vector<Entry> backwards = {{257, kShort, 1, 1}, {256, kShort, 1, 1}};
  // The strip ends at 8 + 92 = 100, beyond the directory's own end at 62, so the expected size is
  // 100.
  std::vector<Entry> equalTags = {{256, kShort, 1, 1}, {256, kShort, 1, 1}, {273, kLong, 1, 8}, {279, kLong, 1, 92}};
  // Four LONG values do not fit in an entry, which then holds the offset of a list. No strip end
  // can be taken from it and the file is expected with size 0.
  std::vector<Entry> severalStrips = {{273, kLong, 4, 200}, {279, kLong, 4, 300}};

  // An empty found means the file is dropped; {0, 0} means it is reported with its size left open.
  // The strip sums probe the limits: 0xFFFFFF00 + 0x200 would wrap to 0x100 in 32 bits, 0x7FFFFFF0
  // + 0x10 is one more than a signed 32-bit size holds, and 0x1000000 + 0x2000000 exceeds the
  // maximum and is cut to 0x2000000.
  const struct {
    const char* what;
    std::vector<uint8_t> file;
    std::vector<Found> found;
    const char* trace;
  } cases[] = {
      {"129 entries", BuildTiff(false, 8, many), {}, "Goto KTIFileType::ParseImageFileDirectory.295\r\n"},
      {"128 entries without strips", BuildTiff(false, 8, most), {{0, 0}}, ""},
      {"an entry of type 13",
       BuildTiff(false, 8, badType),
       {},
       "KTIFileType::ParseImageFileDirectory.668\r\ndirectoryEntry.entryType=13\r\n"},
      {"tag 257 then 256", BuildTiff(false, 8, backwards), {}, "Goto KTIFileType::ParseImageFileDirectory.676\r\n"},
      {"equal tags", BuildTiff(false, 8, equalTags), {{0, 100}}, ""},
      {"directory one above 32 MiB",
       BuildTiff(false, 0x2000001, strips),
       {},
       "Goto KTIFileType::ParseImageFileDirectory.280\r\n"},
      {"directory at 32 MiB, past the medium", BuildTiff(false, 0x2000000, strips), {{0, 0}}, ""},
      {"several strips", BuildTiff(false, 8, severalStrips), {{0, 0}}, ""},
      {"a directory naming itself as the next", BuildTiff(false, 8, strips, 4096, 8), {{0, 30008}}, ""},
      {"strip end past 4 GiB", BuildTiff(false, 8, OneStrip(0xFFFFFF00, 0x200)), {}, ""},
      {"strip end at 2 GiB", BuildTiff(false, 8, OneStrip(0x7FFFFFF0, 0x10)), {}, ""},
      {"strip end above the maximum", BuildTiff(false, 8, OneStrip(0x1000000, 0x2000000)), {{0, 0x2000000}}, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::vector<Found>> found;
    // The whole trace is compared, so an empty expected string also proves that nothing was
    // written.
    const std::string trace = CaptureTrace([&] { found = ScanTiffFamily(c.file); });
    EXPECT_EQ(found[0], c.found) << c.what;
    EXPECT_EQ(trace, c.trace) << c.what;
  }
}

TEST(TiffEngine, EntryValuesFollowTheirTypeAndCount) {
  // A value that does not fit its entry reads as 0. Shorter BYTE values keep only the counted
  // bytes, so two of 0x04030201 give 0x0201, and a FLOAT comes back as its bit pattern. ASCII is
  // taken up to three characters; with four the result is 0.
  const struct {
    Entry entry;
    bool bigEndian;
    uint32_t value;
  } cases[] = {
      {{273, kLong, 1, 0x12345678}, false, 0x12345678}, {{273, kLong, 1, 0x12345678}, true, 0x12345678},
      {{273, kLong, 2, 0x12345678}, false, 0},          {{273, kFloat, 1, 0x3F800000}, false, 0x3F800000},
      {{273, kShort, 1, 0x0000BEEF}, true, 0xBEEF},     {{273, kShort, 2, 0x1234BEEF}, false, 0x1234BEEF},
      {{273, kShort, 2, 0x1234BEEF}, true, 0x1234BEEF}, {{273, kShort, 3, 0x1234BEEF}, false, 0},
      {{273, kByte, 4, 0x04030201}, false, 0x04030201}, {{273, kByte, 2, 0x04030201}, false, 0x0201},
      {{273, kAscii, 3, 0x00434241}, true, 0x434241},   {{273, kAscii, 4, 0x00434241}, false, 0},
      {{273, kRational, 1, 0x1234}, false, 0},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = BuildTiff(c.bigEndian, 8, {c.entry}, 64);
    // The directory starts at 8 and its entry count takes two bytes, so the first entry is at 10.
    EXPECT_EQ(TiffEntryValue(file.data() + 10, c.bigEndian), c.value) << c.entry.type << "/" << c.entry.count;
  }
}

TEST(TiffEngine, MarksInTheFirst4096BytesTellTheCameraKinds) {
  std::vector<uint8_t> window(4096, 0);
  // Each call marks a fresh copy of the zeroed window, so marks of earlier checks do not add up.
  const auto with = [&](uint64_t at, const std::string& mark) {
    std::vector<uint8_t> bytes = window;
    std::copy(mark.begin(), mark.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    return KTIFileType::ClassifyMarks(bytes.data(), static_cast<uint32_t>(bytes.size()));
  };
  EXPECT_EQ(with(100, "NIKON"), kTiffKindNef);
  // 4089 is the last offset at which PENTAX counts. At 4090 its six letters still fit, ending on
  // the window's last byte, but the mark is not taken.
  EXPECT_EQ(with(4089, "PENTAX"), kTiffKindPef);
  EXPECT_EQ(with(4090, "PENTAX"), kTiffKindTiff);
  // The explicit length keeps the zero byte in the string. It is part of the mark, as the next
  // check shows with X in its place.
  EXPECT_EQ(with(100, std::string(".DCR\0", 5)), kTiffKindDcr);
  EXPECT_EQ(with(100, ".DCRX"), kTiffKindTiff);
  EXPECT_EQ(with(100, std::string("SONY\0", 5)), kTiffKindSrf);
  EXPECT_EQ(with(8, std::string("CR\x02", 3)), kTiffKindCr2);

  // Real files: the maker's name, with PENTAX before NIKON, and the CR2 mark before both.
  EXPECT_EQ(ScanTiffFamily(Sample("pentax_nikon.pef"))[2], (std::vector<Found>{{0, 0}}));
  EXPECT_EQ(ScanTiffFamily(Sample("canon_nikon_text.cr2"))[5], (std::vector<Found>{{0, 0}}));
  EXPECT_TRUE(ScanTiffFamily(Sample("canon_nikon_text.cr2"))[1].empty());
}

TEST(TiffEngine, SixProxiesShareOneParsePerBlockAndTheCameraLimits) {
  const std::vector<uint8_t> nef = Sample("nikon.nef");
  KTIFileType& engine = KTIFileType::Instance();
  engine.Reset();
  // The counter is compared by difference, since other tests in the same process use the same
  // engine instance.
  const uint64_t before = engine.GetCache().GetBlocksScanned();
  const auto found = ScanTiffFamily(nef, 7);
  EXPECT_EQ(found[1], (std::vector<Found>{{7, 0}}));
  EXPECT_EQ(engine.GetCache().GetBlocksScanned(), before + 1);

  TypeHandle tiff = Make<KTIFFFileType>();
  // The -1 values show whether the call wrote to the structure: with a last argument of 16 both
  // are filled in, with 8 the call returns 1627 and leaves them alone.
  RawSizeLimits limits = {-1, -1};
  EXPECT_EQ(tiff->GetSizeLimits(0, &limits, 16), 0);
  EXPECT_EQ(limits.minimum, 0xA00000);
  EXPECT_EQ(limits.maximum, 0x2000000);
  RawSizeLimits untouched = {-1, -1};
  EXPECT_EQ(tiff->GetSizeLimits(0, &untouched, 8), 1627);
  EXPECT_EQ(untouched.minimum, -1);
  // The proxy's own maximum plays no part in what the engine reports.
  tiff->SetMaxFileSize(100);
  RecordingSink sink;
  Medium medium(2);
  medium.Place(0, Sample("single_strip.tif"));
  // The block covers the whole medium and so the whole file, which is why no volume is needed.
  const RawScanBlock block = BlockOf(medium, 0, 2, nullptr);
  // The engine is reset directly, without BeginScan on the proxy, so nothing touches the maximum
  // of 100 between setting it and scanning. The file is still reported with 1458 bytes.
  engine.Reset();
  tiff->ScanThisFileType(&block, &sink);
  EXPECT_EQ(sink.found, (std::vector<Found>{{0, 1458}}));
}

// Runs a shell command line of image tools in dir.
bool RunIn(const testsupport::ScratchDir& dir, const std::string& command) {
  return testsupport::RunCommand("cd '" + dir.path().string() + "' && " + command) == 0;
}

TEST(TiffEngine, ToolMadeOneStripTiffsAreFoundWholeAtSectorStarts) {
  if (!testsupport::HaveTools({"convert", "tiffcp"})) ORVANE_SKIP_WITHOUT_TOOLS("needs ImageMagick and tiffcp");
  testsupport::ScratchDir dir;
  // Gray and RGB images, a long description, resolution values, LZW, big-endian: libtiff
  // writes each one's directory, and the values that do not fit its entries, after the
  // image data.
  ASSERT_TRUE(RunIn(dir, "convert -size 40x30 gradient: -depth 8 -compress none -define tiff:rows-per-strip=30 gray.tif"));
  // rows-per-strip equals the image height here and for gray.tif, which puts the whole image into
  // one strip. The tiffcp calls below get the same from -r 100, more rows than either image has.
  ASSERT_TRUE(RunIn(dir,
                    "convert -size 37x21 gradient:red-blue -depth 8 -compress none -density 300 "
                    "-set comment 'a description longer than any entry holds' -define tiff:rows-per-strip=21 rgb.tif"));
  ASSERT_TRUE(RunIn(dir, "tiffcp -B rgb.tif rgb_be.tif && tiffcp -c lzw -r 100 rgb.tif rgb_lzw.tif"));
  ASSERT_TRUE(RunIn(dir, "tiffcp -B -c lzw -r 100 gray.tif gray_lzw_be.tif"));
  for (const char* name : {"gray.tif", "rgb.tif", "rgb_be.tif", "rgb_lzw.tif", "gray_lzw_be.tif"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> file = testsupport::ReadWholeFile(dir / name);
    ASSERT_GT(file.size(), 8u);
    const bool bigEndian = file[0] == 'M';
    // The directory follows the image, as libtiff writes it by default.
    ASSERT_GT(GetU32(file, 4, bigEndian), 8u);
    for (const uint64_t sector : {uint64_t{0}, uint64_t{3}, uint64_t{500}}) {
      Medium medium(sector + Medium::SectorsFor(file.size()) + 8);
      medium.Place(sector, file);
      const auto found = ScanTiffFamilyAt(medium, sector);
      ASSERT_EQ(found[0], (std::vector<Found>{{sector, static_cast<int64_t>(file.size())}})) << sector;
      // Cutting the reported range out of the medium gives back the original file byte for byte.
      EXPECT_EQ(medium.Bytes(sector, file.size()), file) << sector;
    }
  }
}

// --- Olympus ------------------------------------------------------------------------

std::vector<Found> ScanOrf(const std::vector<uint8_t>& file, IRawFileType* type = nullptr) {
  // The file starts at sector 1 and the blocks are two sectors long, so its first sector is the
  // last one of the first block.
  Medium medium(Medium::SectorsFor(file.size()) + 4);
  medium.Place(1, file);
  CountingVolume volume(&medium.bytes());
  TypeHandle own = Make<KOrfFileType>();
  // A caller's own type keeps its maximum here because BeginScan is not called; that call would
  // put the default back.
  if (!type) type = own.get();
  RecordingSink sink;
  // The file runs from the first block into the next.
  for (uint64_t first = 0; first < medium.SectorCount(); first += 2) {
    const int32_t count = static_cast<int32_t>(std::min<uint64_t>(2, medium.SectorCount() - first));
    const RawScanBlock block = BlockOf(medium, first, count, &volume);
    type->ScanThisFileType(&block, &sink);
  }
  return sink.found;
}

// Changes tags in place in a little-endian file. Entries are not sorted again, so the new tag must
// still lie between its neighbours.
void RenameTag(std::vector<uint8_t>& orf, uint16_t from, uint16_t to) {
  const uint32_t dir = GetU32(orf, 4);
  const uint16_t count = GetU16(orf, dir);
  for (uint32_t g = 0; g < count; ++g) {
    if (GetU16(orf, dir + 2 + 12 * g) == from) PutU16(orf, dir + 2 + 12 * g, to);
  }
}

TEST(OrfFileType, OlympusFilesAreReportedAtOnceWithTheirStripEnd) {
  const std::vector<uint8_t> orf = Sample("olympus.orf");
  std::string trace;
  std::vector<Found> found;
  trace = CaptureTrace([&] { found = ScanOrf(orf); });
  EXPECT_EQ(found, (std::vector<Found>{{1, 304 + 1200}}));
  EXPECT_EQ(trace, "stripOffset_=304, stripBytesCount_=1200.\r\n");

  // Without strip tags (renamed to tags that keep the order) the size is left open.
  std::vector<uint8_t> noStrips = orf;
  RenameTag(noStrips, 273, 274);
  RenameTag(noStrips, 279, 280);
  EXPECT_EQ(ScanOrf(noStrips), (std::vector<Found>{{1, 0}}));

  // Without the maker's name, or with a fourth header byte out of range, nothing.
  std::vector<uint8_t> noMaker = orf;
  const std::string maker = "OLYMPUS";
  auto at = std::search(noMaker.begin(), noMaker.end(), maker.begin(), maker.end());
  ASSERT_NE(at, noMaker.end());
  *at = 'o';
  // One letter in lower case is enough: the maker's name is matched with regard to case.
  EXPECT_TRUE(ScanOrf(noMaker).empty());
  std::vector<uint8_t> fourthA = orf;
  fourthA[3] = 'A';
  EXPECT_TRUE(ScanOrf(fourthA).empty());
  std::vector<uint8_t> plainTiff = orf;
  plainTiff[2] = 42;
  plainTiff[3] = 0;
  EXPECT_TRUE(ScanOrf(plainTiff).empty());
}

TEST(OrfFileType, EmbeddedImageTagsReplaceTheStripsAndTheMaximumCaps) {
  // The strip tags alone would end at 300. Tags 513 and 514 give 1000 + 0x3000000, above the
  // default maximum, so the expected 0x2000000 shows both that they take over and that the result
  // is capped.
  std::vector<Entry> entries = {{271, kAscii, 0, 0},
                                {273, kLong, 1, 100},
                                {279, kLong, 1, 200},
                                {513, kLong, 1, 1000},
                                {514, kLong, 1, 0x3000000}};
  std::vector<uint8_t> orf = BuildTiff(false, 16, entries, 4096);
  // R and O replace the number 42 of a plain TIFF header and make this an Olympus one.
  orf[2] = 'R';
  orf[3] = 'O';
  const std::string maker = "OLYMPUS";
  std::copy(maker.begin(), maker.end(), orf.begin() + 3000);
  EXPECT_EQ(ScanOrf(orf), (std::vector<Found>{{1, 0x2000000}}));

  TypeHandle type = Make<KOrfFileType>();
  type->SetMaxFileSize(5000);
  EXPECT_EQ(ScanOrf(orf, type.get()), (std::vector<Found>{{1, 5000}}));
  // BeginScan restores the default maximum, so the 5000 set for the scan before no longer applies.
  type->BeginScan();
  EXPECT_EQ(ScanOrf(orf, type.get()), (std::vector<Found>{{1, 0x2000000}}));

  // A strip end that does not fit a signed 32-bit size is not reported.
  std::vector<uint8_t> wrapped = orf;
  // Overwrites the values of entries 3 and 4, tags 513 and 514; a value lies 8 bytes into its
  // entry. Their sum is 0x1000000FF, which 32 bits would wrap to 255. The file is dropped rather
  // than capped.
  PutU32(wrapped, 16 + 2 + 12 * 3 + 8, 0xFFFFFFFF);
  PutU32(wrapped, 16 + 2 + 12 * 4 + 8, 0x100);
  EXPECT_TRUE(ScanOrf(wrapped).empty());
}

}  // namespace
}  // namespace enginetest
