/*
 * Holds the one window pointer that scopes swap in and out and that the kernel functions forward
 * to; with none installed, reads go ahead and reports are dropped.
 */
#include "Kernel/Volume/BetweenReads.h"

#include "Kernel/Volume/ContentRead.h"

namespace {

// Jobs and their windows live on one thread; the engine starts none.
IBetweenReads* g_pWindow = nullptr;

}  // namespace

KBetweenReadsScope::KBetweenReadsScope(IBetweenReads* window) : m_pPrevious(g_pWindow) { g_pWindow = window; }

// Scopes must end in the reverse order of their making, or a window whose scope has ended would be
// put back.
KBetweenReadsScope::~KBetweenReadsScope() { g_pWindow = m_pPrevious; }

namespace kernel {

int BeforeDeviceRead(u64 firstSector, u32 count) {
  return g_pWindow ? g_pWindow->BeforeDeviceRead(firstSector, count) : 0;
}

void SectorsUnreadable(u64 firstSector, u32 count, u32 sectorBytes) {
  if (!g_pWindow) return;
  g_pWindow->SectorsUnreadable(firstSector, count, sectorBytes);
  u64 fileOffset = 0;
  u64 length = 0;
  if (FileBytesAmong(firstSector, count, sectorBytes, &fileOffset, &length)) {
    g_pWindow->FileBytesUnreadable(fileOffset, length);
  }
}

}  // namespace kernel
