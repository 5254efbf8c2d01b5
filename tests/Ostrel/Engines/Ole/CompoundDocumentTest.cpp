// The compound-document engine over real documents and over headers, tables and chains
// written to break it.
#include <gtest/gtest.h>

#include <string>

#include "Engines/Ole/CompundDocumentParser.h"
#include "Engines/Ole/KCompoundFileType.h"
#include "Engines/Ole/OleProxies.h"
#include "Ostrel/Engines/EngineHarness.h"
#include "Ostrel/Engines/Ole/CompoundBuilder.h"

namespace enginetest {
namespace {

// Reports of each of the six types for one block, asked in factory order.
std::vector<std::vector<Found>> AskAllSix(const RawScanBlock& block) {
  TypeHandle types[] = {Make<KWordFileType>(),  Make<KExcelFileType>(),   Make<KPowerPointFileType>(),
                        Make<KVisioFileType>(), Make<KProjectFileType>(), Make<KPublisherFileType>()};
  std::vector<std::vector<Found>> found;
  for (TypeHandle& type : types) {
    RecordingSink sink;
    type->ScanThisFileType(&block, &sink);
    found.push_back(sink.found);
  }
  return found;
}

// Everything the six types report for a document laid at sector 0 of its own medium.
std::vector<std::vector<Found>> ScanDocument(const std::vector<uint8_t>& document, uint64_t extraSectors = 4) {
  Medium medium(Medium::SectorsFor(document.size()) + extraSectors);
  medium.Place(0, document);
  CountingVolume volume(&medium.bytes());
  KCompoundFileType::Instance().Reset();
  return AskAllSix(BlockOf(medium, 0, static_cast<int32_t>(medium.SectorCount()), &volume));
}

TEST(CompoundDocument, AWordFileAtSector1000IsReportedByTheWordTypeOnlyFromOneParse) {
  const std::vector<uint8_t> doc = Sample("note.doc");
  ASSERT_EQ(doc.size(), 9216u);
  Medium medium(1010);
  medium.Place(1000, doc);
  CountingVolume volume(&medium.bytes());
  KCompoundFileType& engine = KCompoundFileType::Instance();
  engine.Reset();
  const uint64_t scansBefore = engine.GetCache().GetBlocksScanned();

  const auto found = AskAllSix(BlockOf(medium, 992, 16, &volume));
  // The estimate of the rule, worked by tests/fixtures/compound_estimate.py.
  EXPECT_EQ(found[0], (std::vector<Found>{{1000, 16896}}));
  for (size_t t = 1; t < 6; ++t) EXPECT_TRUE(found[t].empty()) << t;
  EXPECT_EQ(engine.GetCache().GetBlocksScanned(), scansBefore + 1);
  // The document lies wholly in the block: nothing is read from the volume.
  EXPECT_EQ(volume.calls, 0u);
}

TEST(CompoundDocument, HeadersThatFailTheirChecksAreDroppedWithTheirTraceLine) {
  const std::vector<uint8_t> doc = Sample("note.doc");
  const struct {
    const char* what;
    uint64_t at;
    uint16_t value;
    const char* trace;  // null: dropped without a line
  } cases[] = {
      {"minor version 255", 24, 255, "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.299\r\n"},
      {"major version 255", 26, 255, "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.299\r\n"},
      {"short-sector shift above the sector shift", 32, 10,
       "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.305\r\n"},
      {"sector shift 32", 30, 32, "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.311\r\n"},
      {"sector shift 31", 30, 31, "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.311\r\n"},
      {"sector shift 13", 30, 13, "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.311\r\n"},
      {"sector shift 254", 30, 254, "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.311\r\n"},
      {"MSAT sectors above SAT sectors", 72, 2,
       "Goto KCompoundFileType::CompundDocumentParser::CompundDocumentParser.317\r\n"},
      {"byte-order mark", 28, 0x1234, nullptr},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> broken = doc;
    PutU16(broken, c.at, c.value);
    std::vector<std::vector<Found>> found;
    const std::string trace = CaptureTrace([&] { found = ScanDocument(broken); });
    for (const auto& reports : found) EXPECT_TRUE(reports.empty()) << c.what;
    if (c.trace) {
      EXPECT_EQ(trace, c.trace) << c.what;
    } else {
      EXPECT_EQ(trace, "") << c.what;
    }
  }
  // A sector shift below one directory entry per sector, with a short shift below it.
  std::vector<uint8_t> tiny = doc;
  PutU16(tiny, 30, 6);
  PutU16(tiny, 32, 5);
  for (const auto& reports : ScanDocument(tiny)) EXPECT_TRUE(reports.empty());
}

TEST(CompoundDocument, StreamNamesDecideTheKind) {
  const std::vector<uint8_t> doc = Sample("note.doc");
  const std::vector<uint8_t> xls = Sample("sheet.xls");
  const auto nameAt = [](const std::vector<uint8_t>& bytes, const std::u16string& name) {
    std::string utf16;
    for (char16_t unit : name) utf16 += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    const auto found = std::search(bytes.begin(), bytes.end(), utf16.begin(), utf16.end());
    return static_cast<uint64_t>(found - bytes.begin());
  };

  // Without the document summary stream a Word file is of no kind a type reports.
  std::vector<uint8_t> noSummary = doc;
  PutU16(noSummary, nameAt(doc, u"DocumentSummaryInformation") + 2, u'X');
  for (const auto& reports : ScanDocument(noSummary)) EXPECT_TRUE(reports.empty());

  // Names match without regard to case.
  std::vector<uint8_t> lower = xls;
  PutU16(lower, nameAt(xls, u"Workbook"), u'w');
  EXPECT_EQ(ScanDocument(lower)[1], (std::vector<Found>{{0, 9216}}));

  // A directory entry of colour 2 is not kept and makes the estimate the whole
  // SAT-addressed size: one SAT sector of 128 entries of 512 bytes.
  std::vector<uint8_t> red = doc;
  red[nameAt(doc, u"1Table") + 67] = 2;
  EXPECT_EQ(ScanDocument(red)[0], (std::vector<Found>{{0, 128 * 512}}));
}

TEST(CompoundDocument, EstimatesBelow1024BytesAreNotReported) {
  // 128-byte sectors: a directory of the root alone estimates 512 + 128 + 128 bytes.
  CompoundBuilder small(7, 4);
  small.Sat(1, kEndOfChain).Entry(1, 0, u"Root Entry", 5, static_cast<uint32_t>(kEndOfChain), 0);
  KCompoundFileType::Instance().Reset();
  Medium medium(4);
  medium.Place(0, small.bytes);
  CountingVolume volume(&medium.bytes());
  const RawScanBlock block = BlockOf(medium, 0, 4, &volume);
  KCompoundFileType::CompundDocumentParser parser(&block, 0);
  ASSERT_TRUE(parser.IsHeaderValid());
  EXPECT_EQ(parser.GetSizeEstimate(), 768u);
  KCompoundFileType::Instance().ScanThisFileType(&block, nullptr);
  EXPECT_TRUE(KCompoundFileType::Instance().GetCache().GetResults().empty());

  // The same at 512-byte sectors with Word's streams: 1536 bytes, reported.
  CompoundBuilder word;
  word.WordDirectory();
  EXPECT_EQ(ScanDocument(word.bytes)[0], (std::vector<Found>{{0, 1536}}));
}

TEST(CompoundDocument, StreamSizesAddUpWithoutWrapping) {
  // 64 entries of 64 MiB each: 4 GiB of streams, which a 32-bit sum would wrap to a few
  // KiB. The estimate is more than the SAT addresses, so the SAT-addressed size holds.
  CompoundBuilder big(9, 24);
  big.WordDirectory(0x4000000);
  for (uint32_t d = 1; d <= 16; ++d) {
    big.Sat(d, d < 16 ? static_cast<int32_t>(d + 1) : kEndOfChain);
    for (uint32_t slot = (d == 1 ? 4 : 0); slot < 4; ++slot) {
      big.Entry(d, slot,
                u"Stream" + std::u16string(1, static_cast<char16_t>(u'A' + slot)) +
                    std::u16string(1, static_cast<char16_t>(u'A' + d)),
                2, static_cast<uint32_t>(kEndOfChain), 0x4000000);
    }
  }
  Medium medium(12);
  medium.Place(0, big.bytes);
  CountingVolume volume(&medium.bytes());
  const RawScanBlock block = BlockOf(medium, 0, 12, &volume);
  KCompoundFileType::CompundDocumentParser parser(&block, 0);
  ASSERT_TRUE(parser.IsHeaderValid());
  EXPECT_EQ(parser.GetDirectory().size(), 64u);
  EXPECT_EQ(parser.GetSizeEstimate(), 128u * 512);
}

TEST(CompoundDocument, CyclicChainsEndAtTheFirstSectorSeenTwice) {
  // Directory: sector 1 -> 2 -> 1. SSAT: sector 3 -> 3, declared 2048 sectors long.
  CompoundBuilder cyclic(9, 6);
  cyclic.WordDirectory(100).Sat(1, 2).Sat(2, 1);
  cyclic.Entry(2, 0, u"Extra", 2, static_cast<uint32_t>(kEndOfChain), 100);
  cyclic.Header32(60, 3).Header32(64, 2048).Sat(3, 3);
  Medium medium(8);
  medium.Place(0, cyclic.bytes);
  CountingVolume volume(&medium.bytes());
  const RawScanBlock block = BlockOf(medium, 0, 8, &volume);
  KCompoundFileType::CompundDocumentParser parser(&block, 0);
  ASSERT_TRUE(parser.IsHeaderValid());
  EXPECT_EQ(parser.GetDirectorySectorsRead(), 2u);
  EXPECT_EQ(parser.GetDirectory().size(), 5u);
  EXPECT_EQ(parser.GetSsatCount(), 128u);

  // A directory sector that chains to itself is read once.
  CompoundBuilder self(9, 4);
  self.WordDirectory().Sat(1, 1);
  const auto found = ScanDocument(self.bytes);
  EXPECT_EQ(found[0], (std::vector<Found>{{0, 1536}}));
}

TEST(CompoundDocument, HeaderCountsDoNotDriveReadsOrMemory) {
  // 4096-byte sectors; the header claims 8192 SAT sectors, its MSAT runs on through 8
  // MSAT sectors that name file sector 0 again and again, and the last of them chains
  // back to the first.
  CompoundBuilder huge(12, 9);
  huge.Header32(44, 8192).Header32(68, 1).Header32(72, 8);
  for (int i = 0; i < 109; ++i) huge.Header32(76 + 4 * static_cast<uint64_t>(i), 0);
  for (uint32_t m = 1; m <= 8; ++m) {
    for (uint32_t j = 0; j < 1023; ++j) huge.Word(m, j, 0);
    huge.Word(m, 1023, m < 8 ? static_cast<int32_t>(m + 1) : 1);
  }
  Medium medium(24);
  medium.Place(0, huge.bytes);
  CountingVolume volume(&medium.bytes());
  // Only the header's sector is in the block: the tables come through the volume.
  const RawScanBlock block = BlockOf(medium, 0, 1, &volume);
  KCompoundFileType::CompundDocumentParser parser(&block, 0);
  ASSERT_TRUE(parser.IsHeaderValid());
  // The SAT never addresses more than 2 GiB: 2^31 / 4096 entries, plus one sector's.
  EXPECT_LE(parser.GetSatCount(), (size_t{1} << 19) + 1024);
  EXPECT_LE(parser.GetMsatCount(), size_t{109} + 8 * 1023);
  // Sector 0, named 512 times, costs one cache window.
  EXPECT_GT(volume.bytesRead, 0u);
  EXPECT_LE(volume.bytesRead, 8u * 8192);

  // A first MSAT sector that names itself as the next is read once.
  CompoundBuilder loop(9, 4);
  loop.Header32(44, 300).Header32(68, 2).Header32(72, 3).Word(2, 127, 2);
  Medium small(6);
  small.Place(0, loop.bytes);
  const RawScanBlock smallBlock = BlockOf(small, 0, 6, &volume);
  KCompoundFileType::CompundDocumentParser looped(&smallBlock, 0);
  EXPECT_EQ(looped.GetMsatCount(), 109u + 127);
}

TEST(CompoundDocument, EveryScanStartsWithAnEmptyCache) {
  const std::vector<uint8_t> doc = Sample("note.doc");
  Medium medium(8);
  medium.Place(0, doc);
  CountingVolume volume(&medium.bytes());
  const RawScanBlock block = BlockOf(medium, 0, 8, &volume);
  TypeHandle word = Make<KWordFileType>();
  KCompoundFileType& engine = KCompoundFileType::Instance();
  const uint64_t before = engine.GetCache().GetBlocksScanned();
  for (int scan = 0; scan < 2; ++scan) {
    word->BeginScan();
    RecordingSink sink;
    word->ScanThisFileType(&block, &sink);
    word->ScanThisFileType(&block, &sink);
    EXPECT_EQ(sink.found, (std::vector<Found>{{0, 16896}, {0, 16896}})) << scan;
    word->EndScan();
  }
  // One parse per scan: the first block at sector 0 is not mistaken for a cached one.
  EXPECT_EQ(engine.GetCache().GetBlocksScanned(), before + 2);
}

TEST(CompoundDocument, ATruncatedDocumentIsParsedFromWhatCanBeRead) {
  // Only the header and the SAT survive; the directory reads past the medium's end.
  std::vector<uint8_t> doc = Sample("note.doc");
  doc.resize(1024);
  Medium medium(1);
  medium.Place(0, doc);
  CountingVolume volume(&medium.bytes());
  const RawScanBlock block = BlockOf(medium, 0, 1, &volume);
  KCompoundFileType::CompundDocumentParser parser(&block, 0);
  ASSERT_TRUE(parser.IsHeaderValid());
  EXPECT_TRUE(parser.GetDirectory().empty());
  EXPECT_EQ(parser.Classify(), kCompoundKindOther);
}

}  // namespace
}  // namespace enginetest
