// Allocates fixed-size elements in large blocks that never move and are freed only
// all together, so element addresses stay valid until FreeAll.
#pragma once

#include <vector>

#include "Kernel/Base/Types.h"

class KBlockPool {
 public:
  // elementSize is rounded up so that every element is aligned for pointers.
  KBlockPool(int elementSize, int elementsPerBlock);
  ~KBlockPool();
  KBlockPool(const KBlockPool&) = delete;
  KBlockPool& operator=(const KBlockPool&) = delete;

  // n contiguous elements from the last block (a new block when it has fewer than n
  // free), or null when n is not in 1..elements per block or no block can be had.
  // The memory is not cleared.
  void* Alloc(int n);
  // Appends one block and abandons the unused tail of the previous one. 1 or 0.
  int AddBlock();
  void FreeAll();

  int GetElementSize() const { return m_nElementSize; }
  int GetElementsPerBlock() const { return m_nElementsPerBlock; }
  int GetBlockCount() const { return static_cast<int>(m_Blocks.size()); }

 private:
  int m_nElementSize;
  int m_nElementsPerBlock;
  int m_nUsed = 0;
  std::vector<u8*> m_Blocks;
};
