/*
 * Checks which requests a block pool refuses, when it starts a new block and how it spaces its
 * elements. The constructor takes the element size, then the number of elements per block.
 */
#include <gtest/gtest.h>

#include "Kernel/FileNode/BlockPool.h"

namespace {

TEST(BlockPool, RefusesRequestsThatDoNotFitOneBlock) {
  KBlockPool pool(1, 16);
  EXPECT_EQ(pool.Alloc(17), nullptr);
  EXPECT_EQ(pool.Alloc(0), nullptr);
  EXPECT_EQ(pool.Alloc(-1), nullptr);
  // Refused requests must not create a block.
  EXPECT_EQ(pool.GetBlockCount(), 0);
  EXPECT_NE(pool.Alloc(16), nullptr);
  EXPECT_EQ(pool.GetBlockCount(), 1);
}

TEST(BlockPool, HandsOutContiguousElementsAndAbandonsAShortTail) {
  KBlockPool pool(1, 10);
  auto* a = static_cast<u8*>(pool.Alloc(4));
  auto* b = static_cast<u8*>(pool.Alloc(4));
  EXPECT_EQ(b, a + 4);
  // Two free elements remain; three do not fit, so a new block starts.
  auto* c = static_cast<u8*>(pool.Alloc(3));
  EXPECT_EQ(pool.GetBlockCount(), 2);
  EXPECT_NE(c, a + 8);
  // 3 + 7 elements fill the second block's 10 exactly, so no third is needed.
  EXPECT_EQ(static_cast<u8*>(pool.Alloc(7)), c + 3);
  EXPECT_EQ(pool.GetBlockCount(), 2);
  pool.FreeAll();
  EXPECT_EQ(pool.GetBlockCount(), 0);
}

TEST(BlockPool, AlignsElementsForPointers) {
  // 17 is no multiple of the pointer alignment, so the pool has to adjust it.
  KBlockPool pool(17, 4);
  EXPECT_EQ(pool.GetElementSize() % static_cast<int>(alignof(void*)), 0);
  auto* a = static_cast<u8*>(pool.Alloc(1));
  auto* b = static_cast<u8*>(pool.Alloc(1));
  EXPECT_EQ(b - a, pool.GetElementSize());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(void*), 0u);
}

}  // namespace
