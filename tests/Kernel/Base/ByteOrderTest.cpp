// The explicit-endian helpers against bytes written out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "Kernel/Base/ByteOrder.h"

TEST(ByteOrder, ReadsAndWritesBothOrders) {
  const std::vector<u8> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
  EXPECT_EQ(ReadLe16(bytes.data()), 0x0201);
  EXPECT_EQ(ReadLe32(bytes.data()), 0x04030201u);
  EXPECT_EQ(ReadLe64(bytes.data()), 0x8807060504030201ull);
  EXPECT_EQ(ReadBe16(bytes.data()), 0x0102);
  // 0x88 is the lowest byte here, so widening it with its sign would fill the upper bytes with
  // ones and give 0xFFFFFF88.
  EXPECT_EQ(ReadBe32(bytes.data() + 4), 0x05060788u);

  std::vector<u8> out(8, 0);
  WriteLe64(out.data(), 0x8807060504030201ull);
  EXPECT_EQ(out, bytes);
  WriteBe32(out.data(), 0x01020304u);
  WriteBe16(out.data() + 4, 0x0506);
  EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + 6), std::vector<u8>({1, 2, 3, 4, 5, 6}));
  WriteLe16(out.data(), 0xBEEF);
  // Offset 2 follows the 16-bit value and is no multiple of four, so the helper has to work
  // without 32-bit alignment.
  WriteLe32(out.data() + 2, 0xCAFEF00Du);
  EXPECT_EQ(std::vector<u8>(out.begin(), out.begin() + 6), std::vector<u8>({0xEF, 0xBE, 0x0D, 0xF0, 0xFE, 0xCA}));
}
