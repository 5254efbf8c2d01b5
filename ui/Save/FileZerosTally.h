// The bytes of one file that came as zeros while it was written out, because the drive
// could not read their sectors: its own bytes only, as the volume reports them during
// reads of the file's data (ContentRead.h), each byte counted once however often the
// file's reads met it.
#pragma once

#include "Kernel/Base/RangeSet.h"
#include "Kernel/Base/Types.h"

class FileZerosTally {
 public:
  void Clear() { m_Bytes.Clear(); }
  // length bytes of the file from fileOffset on were given as zeros.
  void Add(u64 fileOffset, u64 length) { m_Bytes.Add(fileOffset, length); }
  // The bytes counted, at most fileSize.
  u64 Bytes(u64 fileSize) const { return m_Bytes.CountIn(0, fileSize); }

 private:
  KRangeSet m_Bytes;  // offsets in the file
};
