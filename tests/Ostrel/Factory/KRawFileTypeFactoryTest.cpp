/*
 * Runs the factory that turns a type index into a recogniser object, first over the built-in
 * creator table and then over small arrays passed to its constructor, and checks the table that
 * describes the types. The built-in types are only created, initiated and released, while stub
 * types show which creator a given index reaches. Objects from CreateFileType belong to the
 * caller, so the tests hand them back with Release.
 */
#include "Factory/KRawFileTypeFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "Base/KRawFileTypeBase.h"
#include "Base/RawFileTypeTable.h"

namespace {

class KStubFileType final : public KRawFileTypeBase {
 public:
  explicit KStubFileType(RawFileTypeIndex index) : KRawFileTypeBase(index) {}
  int32_t ScanThisFileType(const RawScanBlock*, IRawFoundFileSink*) noexcept override { return 0; }

 private:
  // Being private, the destructor rules out delete and stack objects in the tests, which leaves
  // Release to end a stub's life.
  ~KStubFileType() override = default;
};

IRawFileType* CreateGif() { return new KStubFileType(kRawTypeGIF); }
IRawFileType* CreatePng() { return new KStubFileType(kRawTypePNG); }
// Stands at a valid index yet yields null, so a test can see the factory pass a creator's null on.
IRawFileType* CreateNothing() { return nullptr; }

std::string ExtensionOf(IRawFileType* type) {
  // Zeroed first, so the result is an empty string if GetExtension writes nothing.
  char buffer[260] = {};
  type->GetExtension(buffer, sizeof(buffer));
  return buffer;
}

TEST(KRawFileTypeFactory, OffersExactlyTheCreatorTable) {
  KRawFileTypeFactory factory;
  EXPECT_EQ(factory.GetCount(), static_cast<int32_t>(GetRawFileTypeCreatorTable().size()));
  EXPECT_EQ(factory.CreateFileType(-1), nullptr);
  EXPECT_EQ(factory.CreateFileType(factory.GetCount()), nullptr);
  for (int32_t i = 0; i < factory.GetCount(); ++i) {
    IRawFileType* type = factory.CreateFileType(i);
    ASSERT_NE(type, nullptr) << i;
    EXPECT_EQ(type->Initiate(), 1) << i;
    type->Release();
  }
}

TEST(KRawFileTypeFactory, MakesANewObjectPerCallByTableLine) {
  const RawFileTypeCreator creators[] = {&CreateGif, &CreatePng, &CreateNothing};
  KRawFileTypeFactory factory(creators);
  EXPECT_EQ(factory.GetCount(), 3);
  IRawFileType* first = factory.CreateFileType(0);
  IRawFileType* second = factory.CreateFileType(0);
  IRawFileType* png = factory.CreateFileType(1);
  ASSERT_TRUE(first && second && png);
  EXPECT_NE(first, second);
  EXPECT_EQ(ExtensionOf(first), "gif");
  EXPECT_EQ(ExtensionOf(png), "png");
  EXPECT_EQ(factory.CreateFileType(2), nullptr);
  // 3 is the first index past the end; the two extremes would expose a bound check that overflows
  // or loses the sign.
  for (int32_t index : {-1, 3, INT32_MIN, INT32_MAX}) EXPECT_EQ(factory.CreateFileType(index), nullptr) << index;
  first->Release();
  second->Release();
  png->Release();
}

TEST(KRawFileTypeFactory, ReadsItsBoundThroughGetCount) {
  class KShortFactory final : public KRawFileTypeFactory {
   public:
    using KRawFileTypeFactory::KRawFileTypeFactory;
    // The array holds two creators, yet index 1 must give null: CreateFileType takes its bound
    // from this override, not from the array's size.
    int32_t GetCount() noexcept override { return 1; }
  };
  const RawFileTypeCreator creators[] = {&CreateGif, &CreatePng};
  KShortFactory factory(creators);
  IRawFileType* gif = factory.CreateFileType(0);
  ASSERT_NE(gif, nullptr);
  gif->Release();
  EXPECT_EQ(factory.CreateFileType(1), nullptr);
}

TEST(RawFileTypeTable, HoldsTheSixtyThreeTypesInFactoryOrder) {
  const struct {
    int32_t index;
    const char* description;
    const char* extension;
    int64_t maximum;
  } spotChecks[] = {
      {0, "TIFF Image File", "tif", 0x2000000},
      {9, "Sigma/Foveon X3 raw picture", "x3f", 0x2000000},
      {13, "Casio QV Digital Camera Image", "cam", kNoDefaultMaximum},
      {21, "Window Media Audio File", "wma", kNoDefaultMaximum},
      {23, "MPEG Audio Layer 3", "mp3", 0x4000000},
      {28, "text file", "txt", 0x10000},
      {40, "JPEG Camera file", "jpg", 0x4000000},
      {46, "Bitmap Image", "bmp", 0x3200000},
      {59, "OpenOffice2 DataBase File", "odb", kNoDefaultMaximum},
      {62, "MP4 Video File", "mp4", 0x7FFFFFFF},
  };
  for (const auto& c : spotChecks) {
    const RawFileTypeRow* row = GetRawFileTypeRow(c.index);
    ASSERT_NE(row, nullptr) << c.index;
    EXPECT_STREQ(row->description, c.description) << c.index;
    EXPECT_STREQ(row->extension, c.extension) << c.index;
    EXPECT_EQ(row->defaultMaximum, c.maximum) << c.index;
  }
  EXPECT_EQ(GetRawFileTypeRow(-1), nullptr);
  EXPECT_EQ(GetRawFileTypeRow(63), nullptr);

  std::set<int32_t> camera, casio, none;
  std::set<std::string> descriptions;
  for (int32_t i = 0; i < kRawFileTypeTableSize; ++i) {
    const RawFileTypeRow* row = GetRawFileTypeRow(i);
    if (row->limits == RawLimitsRule::Camera) camera.insert(i);
    if (row->limits == RawLimitsRule::Casio) casio.insert(i);
    if (row->defaultMaximum == kNoDefaultMaximum) none.insert(i);
    EXPECT_GT(std::strlen(row->extension), 0u) << i;
    // Extensions are stored bare, as "tif" and not ".tif".
    EXPECT_EQ(std::strchr(row->extension, '.'), nullptr) << i;
    descriptions.insert(row->description);
  }
  // Index 6 is the one gap between 0 and 12: its row does not carry the Camera rule.
  EXPECT_EQ(camera, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12}));
  EXPECT_EQ(casio, (std::set<int32_t>{13}));
  EXPECT_EQ(none, (std::set<int32_t>{13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 52, 53, 54, 55, 56, 57, 58, 59}));
  // A set drops duplicates, so 63 entries mean that no two types share a description.
  EXPECT_EQ(descriptions.size(), 63u);
}

}  // namespace
