// The streaming scheme through real recognisers: sizes from headers, files ended by a
// marker in a later sector or block, the close rule, thresholds, the maximum, and what
// Initiate, BeginScan and EndScan do to an open file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ostrel/Recognisers/RecogniserHarness.h"
#include "Recognisers/KStreamingFileType.h"
#include "Recognisers/StreamingCreators.h"

namespace recogtest {
namespace {

using Found = std::vector<RawFoundFile>;

constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n";
constexpr std::string_view kIend = "IEND\xAE\x42\x60\x82";

Found Scan(IRawFileType* type, const Sectors& s, int32_t blockSectors = 16, uint64_t first = 0) {
  return ScanImage(type, s.bytes(), s.sectorSize(), blockSectors, first);
}

TEST(StreamingScheme, RiffSizesAndTheirThresholds) {
  struct Row {
    IRawFileType* (*creator)();
    std::string_view form;
    uint32_t field;
    Found expected;
  };
  const Row rows[] = {
      {CreateWAVFileType, "WAVEfmt ", 1000, {{0, 1008}}},
      {CreateWAVFileType, "WAVEfmt ", 0, {{0, 8}}},
      {CreateWAVFileType, "WAVEfmt ", 0xFFFFFFF0u, {}},  // negative field
      {CreateAVIFileType, "AVI LIST", 200, {}},
      {CreateAVIFileType, "AVI LIST", 255, {}},
      {CreateAVIFileType, "AVI LIST", 256, {{0, 264}}},
      {CreateAVIFileType, "AVI LIST", 0x7FFFFFFF, {{0, 0x20000000}}},  // 512 MiB maximum
      {CreateCDRFileType, "CDRAvrsn", 247, {}},  // 255 bytes: the threshold is on the file size
      {CreateCDRFileType, "CDRAvrsn", 248, {{0, 256}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.form) + " " + std::to_string(r.field));
    Sectors s(1);
    s.Put(0, "RIFF").PutU32LE(4, r.field).Put(8, r.form);
    auto type = StartScan(r.creator);
    EXPECT_EQ(Scan(type.get(), s), r.expected);
  }
}

TEST(StreamingScheme, MaximumCutsSizesUntilTheNextBeginScan) {
  Sectors s(1);
  s.Put(0, "BM").PutU32LE(2, 100 * 1024 * 1024).PutU32LE(6, 0).PutU32LE(14, 40);
  auto bmp = StartScan(CreateBMPFileType);
  EXPECT_EQ(Scan(bmp.get(), s), (Found{{0, 50 * 1024 * 1024}}));
  EXPECT_EQ(bmp->SetMaxFileSize(1000), 1000);
  EXPECT_EQ(Scan(bmp.get(), s), (Found{{0, 1000}}));
  bmp->BeginScan();
  EXPECT_EQ(Scan(bmp.get(), s), (Found{{0, 50 * 1024 * 1024}}));

  s.PutU32LE(14, 56);
  EXPECT_EQ(Scan(bmp.get(), s), Found{});
}

// A maximum below the threshold, zero or negative would turn a found file into a size
// the type refuses, into "size left open" or into a negative size: nothing is reported.
TEST(StreamingScheme, NoMaximumMakesAReportBelowTheThreshold) {
  Sectors s(1);
  s.Put(0, "BM").PutU32LE(2, 5000).PutU32LE(6, 0).PutU32LE(14, 40);
  for (int64_t max : {int64_t(255), int64_t(0), int64_t(-5), INT64_MIN}) {
    auto bmp = StartScan(CreateBMPFileType);
    bmp->SetMaxFileSize(max);
    EXPECT_EQ(Scan(bmp.get(), s), Found{}) << max;
  }
  auto bmp = StartScan(CreateBMPFileType);
  bmp->SetMaxFileSize(256);
  EXPECT_EQ(Scan(bmp.get(), s), (Found{{0, 256}}));

  // Open-size reports stay 0 whatever the maximum.
  Sectors x(1);
  x.Put(0, "gimp xcf file");
  auto xcf = StartScan(CreateXCFFileType);
  xcf->SetMaxFileSize(-5);
  EXPECT_EQ(Scan(xcf.get(), x), (Found{{0, 0}}));
}

TEST(StreamingScheme, HeaderInTheMiddleOfABlock) {
  Sectors s(16);
  s.Put(s.At(10), "MSCF").PutU32LE(s.At(10) + 4, 0).PutU32LE(s.At(10) + 8, 300);
  auto cab = StartScan(CreateCABFileType);
  EXPECT_EQ(Scan(cab.get(), s, 16, 1000), (Found{{1010, 300}}));
}

TEST(StreamingScheme, EndMarkerInTheHeaderSectorOrLater) {
  for (int32_t block : {1, 2, 3, 16}) {
    SCOPED_TRACE(block);
    Sectors same(2);
    same.Put(0, kPng).Put(500, kIend);
    auto png = StartScan(CreatePNGFileType);
    EXPECT_EQ(Scan(png.get(), same, block), (Found{{0, 508}}));

    Sectors later(5);
    later.Put(later.At(1), kPng).Put(later.At(3) + 100, kIend);
    png = StartScan(CreatePNGFileType);
    EXPECT_EQ(Scan(png.get(), later, block, 40), (Found{{41, 2 * 2048 + 108}}));
  }
}

TEST(StreamingScheme, MarkerAtTheSectorsEdge) {
  // Found only where x + 8 < 2048: at 2039, not at 2040 (its last byte in the sector),
  // and never when split over two sectors.
  struct Row {
    uint64_t at;
    Found expected;
  };
  const Row rows[] = {{2039, {{0, 2048 + 2039 + 8}}}, {2040, {}}, {2044, {}}};
  for (const Row& r : rows) {
    Sectors s(3);
    s.Put(0, kPng).Put(s.At(1) + r.at, kIend.substr(0, std::min<uint64_t>(8, 3 * 2048 - s.At(1) - r.at)));
    auto png = StartScan(CreatePNGFileType);
    EXPECT_EQ(Scan(png.get(), s), r.expected) << r.at;
  }
}

TEST(StreamingScheme, NewHeaderClosesTheOpenFile) {
  Sectors s(5);
  s.Put(0, kPng).Put(s.At(3), kPng).Put(s.At(4) + 10, kIend);
  auto png = StartScan(CreatePNGFileType);
  EXPECT_EQ(Scan(png.get(), s, 2), (Found{{0, 3 * 2048}, {3, 2048 + 18}}));
}

TEST(StreamingScheme, CloseRuleReportsBeforeTheNewHeadersOwnReport) {
  Sectors s(3);
  s.Put(0, "%PDF-1.4 no length").Put(s.At(2), "%PDF-1.6 <</L 900>>");
  auto pdf = StartScan(CreatePDFFileType);
  EXPECT_EQ(Scan(pdf.get(), s), (Found{{0, 2 * 2048}, {2, 900}}));
}

TEST(StreamingScheme, CloseRuleKeepsTheThreshold) {
  // 256-byte sectors: a PDF closed after one sector has 256 bytes, below its 512.
  Sectors s(4, 256);
  s.Put(0, "%PDF-1.4").Put(s.At(1), "%PDF-1.4").Put(s.At(3) + 20, "%%EOF\n");
  auto pdf = StartScan(CreatePDFFileType);
  EXPECT_EQ(Scan(pdf.get(), s), (Found{{1, 2 * 256 + 26}}));
}

TEST(StreamingScheme, PdfLengthOrEndOfFile) {
  struct Row {
    std::string header;
    Found expected;
  };
  const Row rows[] = {
      {"%PDF-1.6 <</Linearized 1/L 900>>", {{0, 900}}},  // and the later %%EOF finds no open file
      {"%PDF-1.6 <</Linearized 1/L 300>>", {}},
      {"%PDF-1.6 <</Linearized 1/L -7>>", {}},
      {"%PDF-1.6 <</Linearized 1/L 99999999999>>", {{0, 0xA00000}}},
      {"%PDF-1.4 <</Type/Catalog>>", {{0, 2 * 2048 + 700 + 6}}},
  };
  for (const Row& r : rows) {
    Sectors s(4);
    s.Put(0, r.header).Put(s.At(2) + 700, "%%EOF\r\n").Put(s.At(3) + 10, "%%EOF\n");
    auto pdf = StartScan(CreatePDFFileType);
    EXPECT_EQ(Scan(pdf.get(), s, 1), r.expected) << r.header;
  }
}

TEST(StreamingScheme, IconsAreSizedByTheirDirectory) {
  Sectors s(1);
  s.Put(0, std::string_view("\0\0\1\0\2\0", 6));
  s.Put(6, "\x10\x10").PutU32LE(14, 1000).Put(22, "\x20\x20").PutU32LE(30, 2000);
  auto ico = StartScan(CreateICOFileType);
  EXPECT_EQ(Scan(ico.get(), s), (Found{{0, 6 + 2 * 16 + 3000}}));
  s.Put(23, std::string_view("\0", 1));  // second image's height 0
  EXPECT_EQ(Scan(ico.get(), s), Found{});
}

TEST(StreamingScheme, OpenSizeTypesReportEveryHeader) {
  struct Row {
    IRawFileType* (*creator)();
    std::string_view magic;
  };
  const Row rows[] = {{CreateCAMFileType, "\x07\x20MM"},
                      {CreateRAFFileType, "FUJIFILM"},
                      {CreateRDCFileType, "DSC-Image"},
                      {CreateX3FFileType, "FOVb"},
                      {CreateXCFFileType, "gimp xcf v002"}};
  for (const Row& r : rows) {
    Sectors s(4);
    s.Put(0, r.magic).Put(s.At(1), r.magic).Put(s.At(3), r.magic);
    auto type = StartScan(r.creator);
    EXPECT_EQ(Scan(type.get(), s, 2, 7), (Found{{7, 0}, {8, 0}, {10, 0}})) << r.magic;
  }
  // The Casio type keeps no maximum: setting one changes nothing it reports.
  auto cam = StartScan(CreateCAMFileType);
  EXPECT_EQ(cam->SetMaxFileSize(10), 10);
}

TEST(StreamingScheme, ScanEndsDropTheOpenFile) {
  Sectors open(2), end(1);
  open.Put(0, kPng);
  end.Put(100, kIend);
  for (bool viaEndScan : {true, false}) {
    auto png = StartScan(CreatePNGFileType);
    EXPECT_EQ(Scan(png.get(), open), Found{});
    viaEndScan ? png->EndScan() : png->Initiate();
    png->BeginScan();
    EXPECT_EQ(Scan(png.get(), end, 1, 2), Found{});
  }
}

TEST(StreamingScheme, ZipEndsTwentyTwoBytesAfterItsEndRecord) {
  Sectors s(3);
  s.Put(0, std::string_view("PK\x03\x04\x0A\0\0\0", 8));
  s.Put(s.At(2) + 2030, std::string_view("PK\x05\x06\0\0\0\0", 8));  // its 22 bytes run past the sector
  auto zip = StartScan(CreateZIPFileType);
  EXPECT_EQ(Scan(zip.get(), s), (Found{{0, 2 * 2048 + 2030 + 22}}));

  s.Put(4, "\x14");  // needs version 2.0
  zip = StartScan(CreateZIPFileType);
  EXPECT_EQ(Scan(zip.get(), s), Found{});
}

// Sectors of a block without data are not looked at: no header, no end step, nothing
// counted for an open file.
TEST(StreamingScheme, BlockWithoutDataCountsNothing) {
  Sectors first(1), last(1);
  first.Put(0, kPng);
  last.Put(40, kIend);
  auto png = StartScan(CreatePNGFileType);
  RecordingSink sink;
  const RawScanBlock a = {0, first.bytes().data(), 1, 2048, nullptr};
  const RawScanBlock none = {1, nullptr, 5, 2048, nullptr};
  const RawScanBlock b = {6, last.bytes().data(), 1, 2048, nullptr};
  png->ScanThisFileType(&a, &sink);
  png->ScanThisFileType(&none, &sink);
  png->ScanThisFileType(nullptr, &sink);
  png->ScanThisFileType(&b, &sink);
  EXPECT_EQ(sink.found, (Found{{0, 2048 + 48}}));
}

TEST(StreamingScheme, LongOpenFileIsCutToTheMaximum) {
  // A PNG whose end comes 12 MiB later is reported with its 10 MiB maximum.
  Sectors filler(16), header(1), end(1);
  header.Put(0, kPng);
  end.Put(0, kIend);
  auto png = StartScan(CreatePNGFileType);
  RecordingSink sink;
  const RawScanBlock h = {0, header.bytes().data(), 1, 2048, nullptr};
  png->ScanThisFileType(&h, &sink);
  for (uint64_t at = 1; at < 1 + 6 * 1024 / 16 * 16; at += 16) {  // 12 MiB of filler
    const RawScanBlock f = {at, filler.bytes().data(), 16, 2048, nullptr};
    png->ScanThisFileType(&f, &sink);
  }
  const RawScanBlock e = {1 + 6144, end.bytes().data(), 1, 2048, nullptr};
  png->ScanThisFileType(&e, &sink);
  EXPECT_EQ(sink.found, (Found{{0, 0xA00000}}));
}

TEST(StreamingScheme, HugeHeaderFieldsAreCutNotWrapped) {
  struct Row {
    IRawFileType* (*creator)();
    Sectors sector;
    int64_t expected;
  };
  std::vector<Row> rows;
  {
    Sectors s(1);  // 2 x 0x7FFFFFFF + 22 does not fit 32 bits
    s.Put(0, "\xD7\xCD\xC6\x9A").PutU32LE(28, 0x7FFFFFFF);
    rows.push_back({CreateWMFFileType, s, 0x200000});
  }
  {
    Sectors s(1);  // 0x7FFFFFFF + 22 does not either
    s.Put(0, std::string_view("\0\0\2\0\1\0\x20\x20", 8)).PutU32LE(14, 0x7FFFFFFF);
    rows.push_back({CreateCURFileType, s, 0x100000});
  }
  {
    Sectors s(1);  // 0x7FFFF000 + 4096 is exactly 2 GiB, one byte past the maximum
    s.Put(0, "\xCF\xAD\x12\xFE\xC5\xFD\x74\x6F\x66\xE3\xD1\x11\x9A\x4E").Put(14, std::string_view("\0\xC0", 2));
    s.PutU32LE(0x7C, 0x7FFFF000);
    rows.push_back({CreateDBXFileType, s, 0x7FFFFFFF});
  }
  {
    Sectors s(1);  // a 32-bit sum would wrap to 0, an open size
    s.Put(0, std::string_view("\0MRM", 4)).PutU32BE(4, 0xFFFFFFF8).Put(8, std::string_view("\0PRD", 4));
    rows.push_back({CreateMRWFileType, s, 0x2000000});
  }
  for (Row& r : rows) {
    auto type = StartScan(r.creator);
    EXPECT_EQ(Scan(type.get(), r.sector), (Found{{0, r.expected}}));
  }
}

// The same image in blocks of every size gives the same reports: files spread over
// block boundaries, a marker in the first sector of a block, headers at block starts.
TEST(StreamingScheme, BlockSizeChangesNothing) {
  Sectors s(23);
  s.Put(s.At(1), kPng).Put(s.At(4), kIend);             // ends at a block start for 1, 2, 4
  s.Put(s.At(6), kPng).Put(s.At(13) + 2000, kIend);     // many sectors
  s.Put(s.At(15), kPng).Put(s.At(16), kPng).Put(s.At(22) + 1, kIend);
  const Found expected = {{1, 3 * 2048 + 8}, {6, 7 * 2048 + 2008}, {15, 2048}, {16, 6 * 2048 + 9}};
  for (int32_t block = 1; block <= 24; ++block) {
    auto png = StartScan(CreatePNGFileType);
    EXPECT_EQ(Scan(png.get(), s, block), expected) << block;
  }
}

// The hooks recognisers with a header or an end of their own build on: a header that
// gives no size (or 0) keeps the file open for the class's own end step, which here
// ends a file with the whole sectors up to the one holding "</doc>".
class KTagFileType final : public KStreamingFileType {
 public:
  KTagFileType() : KStreamingFileType(kRawTypeTXT, kRule) {}

 private:
  static HeaderVerdict Test(const SectorView& s) {
    if (s.Matches(0, "<doc/>")) return HeaderVerdict::Sized(300);
    if (s.Matches(0, "<doc size=0>")) return HeaderVerdict::Sized(0);
    return s.Matches(0, "<doc>") ? HeaderVerdict::Unsized() : HeaderVerdict::NotHeader();
  }
  bool HasEndStep() const override { return true; }
  void EndStep(const Sector& sector, IRawFoundFileSink* sink) override {
    const std::string_view text(reinterpret_cast<const char*>(sector.bytes.data()), sector.bytes.size());
    if (text.find("</doc>") == std::string_view::npos) return AddAccumulated(sector.bytes.size());
    ReportSized(sink, GetStartSector(), int64_t(sector.number - GetStartSector() + 1) * sector.bytes.size());
    CloseFile();
  }
  static constexpr StreamingRule kRule = {Test, 256, nullptr};
};

TEST(StreamingScheme, ClassesWithTheirOwnEndStep) {
  Sectors s(9);
  s.Put(0, "<doc>").Put(s.At(2) + 9, "</doc>");         // ended by the end step
  s.Put(s.At(3), "<doc/>").Put(s.At(3) + 50, "</doc>");  // sized by its header, closed at once
  s.Put(s.At(4), "<doc size=0>");                        // open, then closed by the next header
  s.Put(s.At(6), "<doc>").Put(s.At(8), "</doc>");
  auto tag = TypeHandle(new KTagFileType());
  tag->BeginScan();
  EXPECT_EQ(Scan(tag.get(), s, 2), (Found{{0, 3 * 2048}, {3, 300}, {4, 2 * 2048}, {6, 3 * 2048}}));
}

TEST(StreamingScheme, EachClassAnswersForItsOwnType) {
  enum Limits { kDefault, kCamera, kCasio };
  struct Row {
    IRawFileType* (*creator)();
    const char* description;
    const char* extension;
    Limits limits;
  };
  const Row rows[] = {
      {CreateMRWFileType, "Minolta Raw picture", "mrw", kCamera},
      {CreateRAFFileType, "Raw Fujifilm picture", "raf", kCamera},
      {CreateRDCFileType, "Rollei picture", "rdc", kCamera},
      {CreateX3FFileType, "Sigma/Foveon X3 raw picture", "x3f", kCamera},
      {CreateXCFFileType, "Gimp XCF File", "xcf", kCamera},
      {CreateCAMFileType, "Casio QV Digital Camera Image", "cam", kCasio},
      {CreateWAVFileType, "WAVE Sound", "wav", kDefault},
      {CreateAVIFileType, "AVI Clip", "avi", kDefault},
      {CreateHLPFileType, "Help File", "hlp", kDefault},
      {CreateCHMFileType, "CHM File", "chm", kDefault},
      {CreatePDFFileType, "Adobe PDF file", "pdf", kDefault},
      {CreatePSTFileType, "Outlook Data File", "pst", kDefault},
      {CreateDBXFileType, "Outlook Express Data File", "dbx", kDefault},
      {CreateDWGFileType, "Autocad Drawing file", "dwg", kDefault},
      {CreateCDRFileType, "Coreldraw Files", "cdr", kDefault},
      {CreatePCXFileType, "Paintbrush file", "pcx", kDefault},
      {CreateWMFFileType, "WMF Image", "wmf", kDefault},
      {CreateEMFFileType, "Enhanced Metafiles", "emf", kDefault},
      {CreatePNGFileType, "PNG Image", "png", kDefault},
      {CreateSWFFileType, "SWF File", "swf", kDefault},
      {CreateBMPFileType, "Bitmap Image", "bmp", kDefault},
      {CreateCURFileType, "Cursor file", "cur", kDefault},
      {CreateICOFileType, "Icon file", "ico", kDefault},
      {CreateZIPFileType, "ZIP file", "zip", kDefault},
      {CreateRARFileType, "WinRAR File", "rar", kDefault},
      {CreateCABFileType, "CAB File", "cab", kDefault},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.extension);
    auto type = StartScan(r.creator);
    char text[260] = {};
    type->GetDescription(text, sizeof(text));
    EXPECT_STREQ(text, r.description);
    type->GetExtension(text, sizeof(text));
    EXPECT_STREQ(text, r.extension);
    RawSizeLimits limits = {-1, -1};
    EXPECT_EQ(type->GetSizeLimits(0, &limits, sizeof(limits)), 0);
    const RawSizeLimits expected = r.limits == kCamera  ? RawSizeLimits{0xA00000, 0x2000000}
                                   : r.limits == kCasio ? RawSizeLimits{0xA00000, 0x1400000}
                                                        : RawSizeLimits{-1, -1};
    EXPECT_EQ(limits.minimum, expected.minimum);
    EXPECT_EQ(limits.maximum, expected.maximum);
  }
}

}  // namespace
}  // namespace recogtest
