// A bit array sized once: the bit of index i lives in byte i / 8 under 1 << (i % 8).
#pragma once

#include "Kernel/Base/Types.h"

class KBitArray {
 public:
  KBitArray() = default;
  ~KBitArray();
  KBitArray(const KBitArray&) = delete;
  KBitArray& operator=(const KBitArray&) = delete;

  // count zeroed bits. 0 and no change for a count of 0; 0 with every field zeroed
  // when there is no memory.
  int Create(u64 count);
  // Sets (value nonzero) or clears the bit: 1, or 0 for an index beyond the last.
  int SetBit(u64 index, int value);
  // Nonzero when the bit is set; 0 for an index beyond the last.
  int GetBit(u64 index) const;
  void Free();

  u64 GetByteCount() const { return m_nBytes; }
  // Bits held; 0 when none are.
  u64 GetCount() const { return m_pData ? m_nHighest + 1 : 0; }

 private:
  u8* m_pData = nullptr;
  u64 m_nBytes = 0;
  u64 m_nHighest = 0;
};
