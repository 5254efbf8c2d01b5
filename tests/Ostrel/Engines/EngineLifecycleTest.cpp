// The shared engines behind the proxies: one per plug-in, outliving every proxy, reset
// by any of them, and listed in the factory in type order.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Base/RawFileTypeTable.h"
#include "Engines/Asf/KASFFileType.h"
#include "Engines/Ole/KCompoundFileType.h"
#include "Engines/Ole/OleProxies.h"
#include "Engines/Tiff/KTIFileType.h"
#include "Engines/Zip/KOffice2007FileType.h"
#include "Engines/Zip/KOpenDocumentScanner.h"
#include "Factory/KRawFileTypeFactory.h"
#include "Ostrel/Engines/EngineHarness.h"
#include "Ostrel/Engines/EngineTypes.h"

namespace enginetest {
namespace {

std::string DescriptionOf(IRawFileType* type) {
  char buffer[260] = {};
  type->GetDescription(buffer, sizeof(buffer));
  return buffer;
}

// Finds a type's table row by comparing descriptions, taking the first match. The result -1 for no
// match also fails the ordering check in the factory test, since previous is never below -1.
int32_t RowIndexOf(IRawFileType* type) {
  const std::string description = DescriptionOf(type);
  for (int32_t i = 0; i < kRawFileTypeTableSize; ++i) {
    if (description == GetRawFileTypeRow(i)->description) return i;
  }
  return -1;
}

TEST(EngineLifecycle, TheFactoryListsEveryEngineTypeInTypeOrder) {
  KRawFileTypeFactory factory;
  std::set<int32_t> listed;
  int32_t previous = -1;
  for (int32_t i = 0; i < factory.GetCount(); ++i) {
    IRawFileType* type = factory.CreateFileType(i);
    ASSERT_NE(type, nullptr) << i;
    const int32_t row = RowIndexOf(type);
    // Strictly greater, so a type listed twice fails as well as one out of place. Starting
    // previous at -1 lets row 0 pass.
    EXPECT_GT(row, previous) << "line " << i << " is out of type order";
    previous = row;
    listed.insert(row);
    type->Release();
  }
  // The rows of the 24 engine types. The factory may list other rows too; only a missing one
  // fails.
  for (int32_t row : {0, 1, 2, 3, 4, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 52, 53, 54, 55, 56, 57, 58, 59}) {
    EXPECT_TRUE(listed.count(row)) << GetRawFileTypeRow(row)->className;
  }
}

TEST(EngineLifecycle, ProxiesNameThemselvesByTheirRow) {
  EngineTypes types;
  // Paired by index with EngineType, so a new engine type needs its row at the same position here.
  const int32_t rows[] = {0, 1, 2, 3, 4, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 52, 53, 54, 55, 56, 57, 58, 59};
  for (size_t t = 0; t < kEngineTypeCount; ++t) {
    IRawFileType* type = types[static_cast<EngineType>(t)];
    const RawFileTypeRow* row = GetRawFileTypeRow(rows[t]);
    EXPECT_EQ(DescriptionOf(type), row->description);
    // The fill shows how much GetExtension writes into four bytes: three characters and no
    // terminator. A longer extension such as docx is therefore compared as doc, and the fourth
    // byte must still be '#'.
    char extension[4] = {'#', '#', '#', '#'};
    type->GetExtension(extension, sizeof(extension));
    EXPECT_EQ(std::string(extension, 3), std::string(row->extension).substr(0, 3)) << row->className;
    EXPECT_EQ(extension[3], '#') << row->className;
    EXPECT_EQ(type->Initiate(), 1);
    EXPECT_NE(type->BeginScan(), 0);
    EXPECT_NE(type->EndScan(), 0);
    // Starting from -1 reveals whether the type set a maximum: camera rows must give 0x2000000,
    // which is 32 MiB, and the others must leave -1 in place.
    RawSizeLimits limits = {-1, -1};
    const bool camera = row->limits == RawLimitsRule::Camera;
    EXPECT_EQ(type->GetSizeLimits(0, &limits, 16), 0) << row->className;
    EXPECT_EQ(limits.maximum, camera ? 0x2000000 : -1) << row->className;
  }
}

// Checks that each Instance call yields the same object, then follows the compound-document
// engine's cache through three proxies. Word scans a spreadsheet and reports nothing, Excel gets
// its answer from the same scan, and Publisher's Initiate forces a new one. The steps depend on
// each other, because the block counter is compared with the value taken after the Word scan.
TEST(EngineLifecycle, EachEngineIsOneObjectThatOutlivesItsProxies) {
  EXPECT_EQ(&KCompoundFileType::Instance(), &KCompoundFileType::Instance());
  EXPECT_EQ(&KTIFileType::Instance(), &KTIFileType::Instance());
  EXPECT_EQ(&KASFFileType::Instance(), &KASFFileType::Instance());
  EXPECT_EQ(&KOffice2007FileType::Instance(), &KOffice2007FileType::Instance());
  EXPECT_EQ(&KOpenDocumentScanner::Instance(), &KOpenDocumentScanner::Instance());

  const std::vector<uint8_t> xls = Sample("sheet.xls");
  Medium medium(4);
  medium.Place(0, xls);
  const RawScanBlock block = BlockOf(medium, 0, 4, nullptr);
  {
    TypeHandle word = Make<KWordFileType>();
    word->BeginScan();
    RecordingSink sink;
    word->ScanThisFileType(&block, &sink);
    EXPECT_TRUE(sink.found.empty());
  }
  // The Word proxy is gone; the engine kept the block's results for the others.
  const uint64_t scans = KCompoundFileType::Instance().GetCache().GetBlocksScanned();
  // Excel is given no BeginScan or Initiate, so the results Word's scan left behind are still
  // there to use.
  TypeHandle excel = Make<KExcelFileType>();
  RecordingSink sink;
  excel->ScanThisFileType(&block, &sink);
  // The size is an estimate and may exceed the medium, which holds only 4 sectors, or 8192 bytes.
  EXPECT_EQ(sink.found, (std::vector<Found>{{0, 9216}}));
  // An unchanged counter proves the block was not scanned a second time.
  EXPECT_EQ(KCompoundFileType::Instance().GetCache().GetBlocksScanned(), scans);

  // Any proxy's Initiate empties the cache, so the next proxy scans again.
  TypeHandle publisher = Make<KPublisherFileType>();
  publisher->Initiate();
  excel->ScanThisFileType(&block, &sink);
  // Exactly one more scan, although the block is the same as before.
  EXPECT_EQ(KCompoundFileType::Instance().GetCache().GetBlocksScanned(), scans + 1);

  // The engine itself is never handed out and ignores Release.
  KCompoundFileType::Instance().Release();
  EXPECT_EQ(KCompoundFileType::Instance().Initiate(), 1);
}

}  // namespace
}  // namespace enginetest
