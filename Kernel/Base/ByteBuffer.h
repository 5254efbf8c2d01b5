// A heap byte buffer owned by value inside many engine objects.
#pragma once

#include "Kernel/Base/Types.h"

class CByteBuffer {
 public:
  CByteBuffer() = default;
  virtual ~CByteBuffer();
  CByteBuffer(const CByteBuffer&) = delete;
  CByteBuffer& operator=(const CByteBuffer&) = delete;

  // Frees any current block, then allocates size bytes (uninitialised). On failure
  // (or a negative size) the buffer is left empty and null is returned.
  virtual u8* Allocate(int size);
  virtual int Free();
  virtual u8* GetData() const { return m_pData; }
  // Unchecked, like the pointer arithmetic it stands for.
  virtual u8* GetAt(int offset) const { return m_pData + offset; }
  // Stores the byte only inside the buffer; returns position.
  virtual int SetByte(int position, u8 value);
  virtual int GetSize() const { return m_nSize; }

 private:
  u8* m_pData = nullptr;
  int m_nSize = 0;
};
