// Walks the call stack of the running thread and reports every frame as one line of
// text: source file, line and function when the debug information tells them, otherwise
// address, module and function. Subclasses decide where the text goes through the
// virtual Report/Emit operations.
//
// A walk is safe inside a signal handler: the frames are read with the unwinder of the
// C++ run time (no heap, no locks), and everything that needs the heap (the symbol
// tables, the debug information, the module list) runs in a forked child that fills a
// shared area prepared at start. A child that hangs (a lock held at the fault) is ended
// after a time limit and its frames keep their addresses only.
#pragma once

#include <ucontext.h>

#include <cstdint>

namespace crashreport {

// Most frames a walk reports, innermost first; a deeper stack (a runaway recursion) is
// cut after these.
inline constexpr uint32_t kMaxCallStackFrames = 128;
inline constexpr uint32_t kMaxCallStackModules = 512;
inline constexpr uint32_t kCallStackTextSize = 1024;

struct CallStackFrame {
  uint64_t programCounter;
  char symbolName[kCallStackTextSize];
  char undecoratedName[kCallStackTextSize];       // the demangled name without parameters
  char fullyUndecoratedName[kCallStackTextSize];  // the demangled name
  uint64_t displacement;                          // from the symbol's start
  uint32_t lineDisplacement;                      // from the line's first instruction
  uint32_t lineNumber;
  char sourceFileName[kCallStackTextSize];
  const char* symbolType;  // "DWARF" with debug information, "ELF" with symbols only
  char moduleName[kCallStackTextSize];
  uint64_t imageBase;
  char loadedImageName[kCallStackTextSize];
};

// One loaded module (the program, a shared library, the vDSO).
struct CallStackModule {
  uint64_t base;
  uint64_t size;
  char path[kCallStackTextSize];
};

// Kinds of ReportFrame.
inline constexpr int kFrameFirst = 0;
inline constexpr int kFrameNext = 1;
inline constexpr int kFrameLast = 2;

// Options (bits). Search for separate debug information beside each module, in its
// .debug folder and in /usr/lib/debug (always so when the walker is given a search path).
inline constexpr int kCallStackBuildSearchPath = 0x10;

// Maps the shared area and warms up the unwinder. Called once at start, before any walk
// inside a signal handler; a walk without it prepares on the spot.
void PrepareCallStackWalker();

// For the fault handler, when a fault comes while a fault is being reported: a fault
// inside a walk's frame capture (a stack too damaged to follow) leaves the capture, and
// the walk goes on with the frames found so far. Returns when no capture is under way.
void EscapeFaultedCapture();

class CCallStackWalker {
 public:
  // searchPath: more folders for separate debug information, ':'-separated, or nullptr.
  // The walker keeps the pointer: the text must outlive it. Constructing allocates
  // nothing, so a walker can be made inside a signal handler.
  CCallStackWalker(int options, const char* searchPath);
  virtual ~CCallStackWalker();
  CCallStackWalker(const CCallStackWalker&) = delete;
  CCallStackWalker& operator=(const CCallStackWalker&) = delete;

  // Walks from the given processor context (a fault's, from the signal handler), or
  // from the caller when context is nullptr. True when walked (whatever was found).
  bool WalkCallStack(const ucontext_t* context);

  // The modules the last walk listed.
  uint32_t ModuleCount() const;
  const CallStackModule& Module(uint32_t index) const;

 protected:
  virtual void ReportSymbolInit(const char* searchPath, uint32_t symbolOptions, const char* userName);
  virtual void ReportModuleLoad(const char* imageName, const char* moduleName, uint64_t baseAddress,
                                uint32_t size, const char* symbolType, const char* loadedImageName);
  virtual void ReportFrame(int kind, CallStackFrame* frame);
  virtual void ReportHelperError(const char* functionName, uint32_t errorCode, uint64_t address);
  virtual void EmitLine(const char* text);

 private:
  void ReportSymbols(uint32_t frameCount);

  int options_;
  const char* searchPath_;
  char line_[kCallStackTextSize];
};

}  // namespace crashreport
