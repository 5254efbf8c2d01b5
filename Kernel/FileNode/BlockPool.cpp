/*
 * Serves requests by advancing a use count through the newest block and opens another when the
 * rest is too small; the count describes that last block alone, while earlier blocks are kept so
 * their elements stay valid until FreeAll.
 */
#include "Kernel/FileNode/BlockPool.h"

#include <cstddef>
#include <new>

namespace {

int AlignedSize(int size) {
  constexpr int kAlign = alignof(void*);
  if (size < 1) size = 1;
  // With 8-byte pointers, 52 becomes (52 + 7) / 8 * 8 = 56.
  return (size + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

KBlockPool::KBlockPool(int elementSize, int elementsPerBlock)
    : m_nElementSize(elementSize == 1 ? 1 : AlignedSize(elementSize)),
      m_nElementsPerBlock(elementsPerBlock > 0 ? elementsPerBlock : 1) {}

KBlockPool::~KBlockPool() { FreeAll(); }

void* KBlockPool::Alloc(int n) {
  if (n < 1 || n > m_nElementsPerBlock) return nullptr;
  if (m_Blocks.empty() || m_nElementsPerBlock - m_nUsed < n) {
    if (!AddBlock()) return nullptr;
  }
  u8* element = m_Blocks.back() + static_cast<size_t>(m_nUsed) * m_nElementSize;
  m_nUsed += n;
  return element;
}

int KBlockPool::AddBlock() {
  const size_t bytes = static_cast<size_t>(m_nElementSize) * m_nElementsPerBlock;
  u8* block = new (std::nothrow) u8[bytes];
  if (!block) return 0;
  try {
    m_Blocks.push_back(block);
  } catch (const std::bad_alloc&) {
    delete[] block;
    return 0;
  }
  // Reset after the push has succeeded, so a failed call leaves the previous block and its count
  // usable.
  m_nUsed = 0;
  return 1;
}

void KBlockPool::FreeAll() {
  for (u8* block : m_Blocks) delete[] block;
  m_Blocks.clear();
  m_Blocks.shrink_to_fit();
  m_nUsed = 0;
}
