/*
 * Keeps, in two globals that nested scopes save and restore, whether content is being read and
 * which file's data it is. The first decides the kind of a sector read; the second lets unreadable
 * sectors be turned into a range of the file's own bytes.
 */
#include "Kernel/Volume/ContentRead.h"

#include <algorithm>

namespace {

// Reads run on one thread; the engine starts none.
int g_nContentDepth = 0;
const FileDataSpan* g_pFile = nullptr;

}  // namespace

// A scope without a file hides the outer scope's span, so sectors lost inside it are not counted
// against that file.
KContentReadScope::KContentReadScope() : m_nPreviousDepth(g_nContentDepth++), m_pPreviousFile(g_pFile) {
  g_pFile = nullptr;
}

KContentReadScope::KContentReadScope(const FileDataSpan& file)
    : m_nPreviousDepth(g_nContentDepth++), m_pPreviousFile(g_pFile), m_File(file) {
  // The pointer leads into this scope object, which must therefore stay in place until its
  // destructor runs.
  g_pFile = &m_File;
}

KContentReadScope::~KContentReadScope() {
  g_nContentDepth = m_nPreviousDepth;
  g_pFile = m_pPreviousFile;
}

namespace kernel {

SectorRead CurrentSectorRead() { return g_nContentDepth > 0 ? SectorRead::kContent : SectorRead::kStructure; }

bool FileBytesAmong(u64 firstSector, u32 count, u32 sectorBytes, u64* fileOffset, u64* length) {
  const FileDataSpan* file = g_pFile;
  if (!file || firstSector < file->firstSector || count == 0 || sectorBytes == 0) return false;
  // Positions in the read's buffer; sectors past what 64 bits hold are none of the file's.
  const u64 sectorsIn = firstSector - file->firstSector;
  if (sectorsIn > ~u64{0} / sectorBytes) return false;
  const u64 from = sectorsIn * sectorBytes;
  // The product of two 32-bit values fits in 64 bits, but adding it to from might not, so the end
  // is capped instead of wrapping.
  const u64 to = from + std::min(u64{count} * sectorBytes, ~u64{0} - from);
  const u64 fileEnd = file->skip + std::min(file->length, ~u64{0} - file->skip);
  // With skip 100, length 5000 and 2048-byte sectors, losing the first sector gives bytes 100 to
  // 2048 of the buffer: 1948 bytes from the span's fileOffset on.
  const u64 begin = std::max(from, file->skip);
  const u64 end = std::min(to, fileEnd);
  if (begin >= end) return false;
  *fileOffset = file->fileOffset + (begin - file->skip);
  *length = end - begin;
  return true;
}

}  // namespace kernel
