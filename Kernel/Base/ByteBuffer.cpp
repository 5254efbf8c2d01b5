/*
 * Owns one heap block and its size, replaced as a whole by Allocate.
 */
#include "Kernel/Base/ByteBuffer.h"

#include <new>

CByteBuffer::~CByteBuffer() { Free(); }

u8* CByteBuffer::Allocate(int size) {
  Free();
  if (size < 0) return nullptr;
  // Size 0 still gets one byte, so null means failure only; GetSize then reports 0.
  m_pData = new (std::nothrow) u8[size > 0 ? size : 1];
  if (!m_pData) return nullptr;
  m_nSize = size;
  return m_pData;
}

int CByteBuffer::Free() {
  delete[] m_pData;
  m_pData = nullptr;
  m_nSize = 0;
  return 0;
}

int CByteBuffer::SetByte(int position, u8 value) {
  if (position >= 0 && position < m_nSize) m_pData[position] = value;
  return position;
}
