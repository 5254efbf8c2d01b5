// The Office 2007 and OpenDocument engines: archives followed sector by sector, and
// block by block, to their end record.
#include <gtest/gtest.h>

#include <string>

#include "Engines/Zip/FindEndOfCentralDirectory.h"
#include "Engines/Zip/KOffice2007FileType.h"
#include "Engines/Zip/KOpenDocumentScanner.h"
#include "Engines/Zip/ZipProxies.h"
#include "Ostrel/Engines/EngineHarness.h"

namespace enginetest {
namespace {

const std::string kOfficeHeader = std::string("PK\x03\x04\x14\x00\x06\x00", 8);
const std::string kOpenDocumentHeader = std::string("PK\x03\x04\x14\x00\x00\x00", 8);
const std::string kEndRecord = std::string("PK\x05\x06\x00\x00\x00\x00", 8);

void Put(Medium& medium, uint64_t sector, uint32_t offset, const std::string& text) {
  PutText(medium.bytes(), sector * kSector + offset, text);
}

void PutOfficeHeader(Medium& medium, uint64_t sector) {
  Put(medium, sector, 0, kOfficeHeader);
  Put(medium, sector, 30, "[Content_Types].xml");
}

void PutOpenDocumentHeader(Medium& medium, uint64_t sector, const std::string& mediaType) {
  Put(medium, sector, 0, kOpenDocumentHeader);
  Put(medium, sector, 30, "mimetype" + mediaType);
}

struct ZipScan {
  std::vector<Found> docx, xlsx, pptx, odt, ods, odp, odg, odb;
};

// A whole Deep Scan of the medium by the eight types.
ZipScan ScanZip(const Medium& medium, int32_t blockSectors) {
  TypeHandle types[] = {Make<KDOCXFileType>(), Make<KXLSXFileType>(), Make<KPPTXFileType>(), Make<KODTFileType>(),
                        Make<KODSFileType>(),  Make<KODPFileType>(),  Make<KODGFileType>(),  Make<KODBFileType>()};
  std::vector<IRawFileType*> raw;
  for (TypeHandle& type : types) raw.push_back(type.get());
  const ScanResult result = DeepScan(raw, medium, blockSectors);
  const auto& p = result.perType;
  return {p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]};
}

TEST(FindEndOfCentralDirectory, FindsTheFirstSingleDiskEndRecord) {
  const auto find = [](const std::string& bytes, uint32_t length) {
    uint32_t end = 0;
    const bool found = FindEndOfCentralDirectory(reinterpret_cast<const uint8_t*>(bytes.data()), length, &end);
    return found ? static_cast<int64_t>(end) : -1;
  };
  const std::string pad(40, 'x');
  EXPECT_EQ(find(kEndRecord + pad, 48), 22);
  EXPECT_EQ(find(pad + kEndRecord + pad, 88), 40 + 22);
  // The record's two disk numbers must be 0; a later record that has them counts.
  EXPECT_EQ(find(std::string("PK\x05\x06\x01\x00\x00\x00", 8) + kEndRecord + pad, 56), 8 + 22);
  // q + 8 must lie below the length; the end may lie past it.
  EXPECT_EQ(find(pad + kEndRecord + "z", 49), 40 + 22);
  EXPECT_EQ(find(pad + kEndRecord, 48), -1);
  EXPECT_EQ(find(pad, 40), -1);
  uint32_t end = 0;
  EXPECT_FALSE(FindEndOfCentralDirectory(nullptr, 100, &end));
}

TEST(Office2007Engine, AThreeSectorDocxIsReportedWithItsWholeSectorsAndTheEndRecord) {
  Medium medium(110);
  PutOfficeHeader(medium, 100);
  Put(medium, 101, 700, "word/document.xml");
  Put(medium, 102, 1000, kEndRecord);
  for (int32_t blocks : {16, 1, 2}) {
    const ZipScan scan = ScanZip(medium, blocks);
    // With blocks of one or two sectors the member name lies in an earlier block than
    // the end record, and the kind is looked for afresh in every block.
    const std::vector<Found> expected =
        blocks == 16 ? std::vector<Found>{{100, 2048 + 2048 + 1022}} : std::vector<Found>{};
    EXPECT_EQ(scan.docx, expected) << blocks;
    EXPECT_TRUE(scan.xlsx.empty() && scan.pptx.empty()) << blocks;
  }

  // A name that begins in a sector's last bytes counts when the block holds its rest.
  Medium split(8);
  PutOfficeHeader(split, 1);
  Put(split, 1, 2048 - 5, "xl/workbook.xml");
  Put(split, 2, 100, kEndRecord);
  EXPECT_EQ(ScanZip(split, 8).xlsx, (std::vector<Found>{{1, 2048 + 122}}));
  EXPECT_TRUE(ScanZip(split, 2).xlsx.empty());
}

TEST(Office2007Engine, ANewHeaderEndsTheOpenArchiveAndAScanEndDropsIt) {
  Medium medium(12);
  PutOfficeHeader(medium, 1);
  Put(medium, 1, 200, "ppt/slides/slide1.xml");
  PutOfficeHeader(medium, 4);
  Put(medium, 4, 200, "ppt/media/image1.png");
  const ZipScan scan = ScanZip(medium, 16);
  // The first archive ends at the second header, after three whole sectors; the second
  // is still open when the scan ends.
  EXPECT_EQ(scan.pptx, (std::vector<Found>{{1, 3 * 2048}}));

  // Archives larger than 20 MiB are reported with 20 MiB.
  Medium large(10400, Medium::kZeroFill);
  PutOfficeHeader(large, 0);
  Put(large, 0, 300, "word/styles.xml");
  Put(large, 10300, 0, kEndRecord);
  TypeHandle docx = Make<KDOCXFileType>();
  docx->BeginScan();
  RecordingSink sink;
  const RawScanBlock block = BlockOf(large, 0, 10400, nullptr);
  docx->ScanThisFileType(&block, &sink);
  EXPECT_EQ(sink.found, (std::vector<Found>{{0, 0x1400000}}));
}

TEST(OpenDocumentEngine, EndRecordsInTheHeaderSectorGiveTheSize) {
  Medium medium(8);
  PutOpenDocumentHeader(medium, 1, "application/vnd.oasis.opendocument.spreadsheet");
  Put(medium, 1, 400, kEndRecord);
  PutOpenDocumentHeader(medium, 3, "application/vnd.oasis.opendocument.text");
  Put(medium, 3, 200, kEndRecord);
  PutOpenDocumentHeader(medium, 5, "application/vnd.oasis.opendocument.graphics-template");
  Put(medium, 6, 10, kEndRecord);
  const ZipScan scan = ScanZip(medium, 2);
  EXPECT_EQ(scan.ods, (std::vector<Found>{{1, 422}}));
  EXPECT_TRUE(scan.odt.empty());
  EXPECT_EQ(scan.odg, (std::vector<Found>{{5, 2048 + 32}}));
}

TEST(OpenDocumentEngine, OnlyTheKnownLocalHeaderFormOpensAnArchive) {
  const std::string text = "mimetypeapplication/vnd.oasis.opendocument.text";
  const struct {
    const char* what;
    std::string header;
    uint32_t sectorSize;
    int32_t kind;  // 0: not a header
  } cases[] = {
      {"the stored form", kOpenDocumentHeader, 2048, 1},
      {"a data descriptor flag", std::string("PK\x03\x04\x14\x00\x08\x00", 8), 2048, 0},
      {"version 10", std::string("PK\x03\x04\x0A\x00\x00\x00", 8), 2048, 0},
      {"a sector below 512 bytes", kOpenDocumentHeader, 511, 0},
      {"the newer database type", kOpenDocumentHeader, 2048, -1},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> sector(2048, 0);
    PutText(sector, 0, c.header);
    PutText(sector, 30, c.kind == -1 ? "mimetypeapplication/vnd.oasis.opendocument.base" : text);
    int32_t kind = 0;
    const bool header = KOpenDocumentScanner::IsOpenDocumentHeader(sector.data(), c.sectorSize, &kind);
    EXPECT_EQ(header, c.kind > 0) << c.what;
    if (c.kind > 0) {
      EXPECT_EQ(kind, c.kind) << c.what;
    }
  }
}

TEST(ZipEngines, EveryScanStartsAfreshAndAnArchiveOpenAtItsStartIsDropped) {
  const std::vector<uint8_t> odt = Sample("letter.odt");
  Medium medium(4);
  medium.Place(0, odt);
  const RawScanBlock block = BlockOf(medium, 0, 4, nullptr);
  TypeHandle type = Make<KODTFileType>();
  for (int scan = 0; scan < 2; ++scan) {
    type->BeginScan();
    RecordingSink sink;
    type->ScanThisFileType(&block, &sink);
    EXPECT_EQ(sink.found, (std::vector<Found>{{0, int64_t(odt.size())}})) << scan;
    EXPECT_NE(type->EndScan(), 0);
  }

  // An archive open when BeginScan runs is dropped: its end record in the next block
  // reports nothing.
  Medium open(4);
  PutOpenDocumentHeader(open, 0, "application/vnd.oasis.opendocument.text");
  Put(open, 2, 0, kEndRecord);
  TypeHandle odtType = Make<KODTFileType>();
  odtType->BeginScan();
  RecordingSink sink;
  const RawScanBlock first = BlockOf(open, 0, 2, nullptr);
  const RawScanBlock second = BlockOf(open, 2, 2, nullptr);
  odtType->ScanThisFileType(&first, &sink);
  odtType->BeginScan();
  odtType->ScanThisFileType(&second, &sink);
  EXPECT_TRUE(sink.found.empty());
  EXPECT_FALSE(KOpenDocumentScanner::Instance().GetState().IsInFile());
}

TEST(ZipEngines, ProxiesOfOneEngineShareOneScanPerBlock) {
  const std::vector<uint8_t> docx = Sample("report.docx");
  Medium medium(3);
  medium.Place(1, docx);
  const RawScanBlock block = BlockOf(medium, 0, 3, nullptr);
  TypeHandle docxType = Make<KDOCXFileType>();
  TypeHandle pptxType = Make<KPPTXFileType>();
  docxType->BeginScan();
  const uint64_t before = KOffice2007FileType::Instance().GetState().Cache().GetBlocksScanned();
  RecordingSink docxSink, pptxSink;
  pptxType->ScanThisFileType(&block, &pptxSink);
  docxType->ScanThisFileType(&block, &docxSink);
  EXPECT_EQ(docxSink.found, (std::vector<Found>{{1, int64_t(docx.size())}}));
  EXPECT_TRUE(pptxSink.found.empty());
  EXPECT_EQ(KOffice2007FileType::Instance().GetState().Cache().GetBlocksScanned(), before + 1);
}

}  // namespace
}  // namespace enginetest
