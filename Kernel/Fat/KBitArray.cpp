/*
 * Keeps one bit per index in a zeroed heap buffer that Create allocates and Free releases.
 */
#include "Kernel/Fat/KBitArray.h"

#include <cstring>
#include <new>

KBitArray::~KBitArray() { Free(); }

int KBitArray::Create(u64 count) {
  if (count == 0) return 0;
  Free();
  // Rounds up without adding to count first, which could overflow: 10 bits take 2 bytes.
  const u64 bytes = count / 8 + (count % 8 != 0);
  m_pData = new (std::nothrow) u8[bytes];
  if (!m_pData) return 0;
  std::memset(m_pData, 0, bytes);
  m_nBytes = bytes;
  m_nHighest = count - 1;
  return 1;
}

int KBitArray::SetBit(u64 index, int value) {
  // The pointer is tested too, because m_nHighest is 0 both for an empty array and for one of a
  // single bit.
  if (!m_pData || index > m_nHighest) return 0;
  const u8 mask = static_cast<u8>(1u << (index % 8));
  if (value) {
    m_pData[index / 8] |= mask;
  } else {
    m_pData[index / 8] &= static_cast<u8>(~mask);
  }
  return 1;
}

int KBitArray::GetBit(u64 index) const {
  if (!m_pData || index > m_nHighest) return 0;
  return m_pData[index / 8] & (1u << (index % 8));
}

void KBitArray::Free() {
  delete[] m_pData;
  m_pData = nullptr;
  m_nBytes = 0;
  m_nHighest = 0;
}
