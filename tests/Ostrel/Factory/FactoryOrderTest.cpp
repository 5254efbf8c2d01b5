// With every recogniser in the creator table, the factory offers all 63 types and line i
// makes type i of the type table: the host numbers the types by these indexes.
#include <gtest/gtest.h>

#include <string>

#include "Base/RawFileTypeTable.h"
#include "Factory/KRawFileTypeFactory.h"

namespace {

TEST(FactoryOrder, EveryIndexMakesItsOwnType) {
  KRawFileTypeFactory factory;
  ASSERT_EQ(factory.GetCount(), 63);
  for (int32_t i = 0; i < factory.GetCount(); ++i) {
    IRawFileType* type = factory.CreateFileType(i);
    ASSERT_NE(type, nullptr) << i;
    const RawFileTypeRow* row = GetRawFileTypeRow(i);
    ASSERT_NE(row, nullptr) << i;
    char description[260] = {};
    char extension[260] = {};
    type->GetDescription(description, sizeof(description));
    type->GetExtension(extension, sizeof(extension));
    EXPECT_EQ(std::string(description), row->description) << i << " " << row->className;
    EXPECT_EQ(std::string(extension), row->extension) << i << " " << row->className;
    type->Release();
  }
}

}  // namespace
