// The memory a walk shares with its symbolising child: the parent records the frames'
// addresses, the child writes what the symbol tables and the debug information say about
// them. Mapped once at start (MAP_SHARED), so a walk inside a signal handler allocates
// nothing.
#pragma once

#include <atomic>
#include <cstdint>

#include "crashreport/CallStackWalker.h"

namespace crashreport {

struct CallStackArea {
  // Written by the parent before the child starts.
  uint32_t frameCount;
  uint64_t programCounters[kMaxCallStackFrames];
  // 1 when the address is the faulting instruction itself, 0 for a return address
  // (whose call is the instruction before it).
  uint8_t exactAddress[kMaxCallStackFrames];

  // Written by the child; each count is raised only after its record is complete, so
  // a child ended halfway leaves whole records below the counts.
  std::atomic<uint32_t> modulesListed;
  std::atomic<uint32_t> framesDone;
  std::atomic<uint32_t> symbolsReady;
  char searchPath[kCallStackTextSize];
  char userName[kCallStackTextSize];
  CallStackModule modules[kMaxCallStackModules];
  CallStackFrame frames[kMaxCallStackFrames];
};

// The area mapped by PrepareCallStackWalker (mapped on the spot when that was not
// called); nullptr when it cannot be had.
CallStackArea* GetCallStackArea();

// The child's work: lists the modules, opens the debug information and describes every
// recorded frame. Uses the heap; runs only in the forked child.
void FillCallStackSymbols(CallStackArea& area, const char* callerSearchPath, int options);

// The demangled name without its parameter list (and qualifiers after it).
void CopyNameWithoutParameters(char* destination, uint32_t capacity, const char* demangled);

}  // namespace crashreport
