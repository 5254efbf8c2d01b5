/*
 * Walks the current stack, or the one a signal interrupted, and reports it line by line through
 * the Report methods, which end in EmitLine. WalkCallStack collects bare addresses into a shared
 * area, forks a child that adds names and source lines there, waits for it up to a limit, and
 * reports whatever was finished. Looking up symbols needs the heap and may fault or hang; in a
 * child that costs only names, not the report. Calling PrepareCallStackWalker early gets the
 * mapping and the unwinder's first-use work done before a crash.
 */
#include "crashreport/CallStackWalker.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unwind.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <new>

#include "crashreport/CallStackArea.h"
#include "crashreport/SignalSafeText.h"

namespace crashreport {

namespace {

// How long the symbolising child may take before its frames are reported without names.
constexpr int kSymbolTimeLimitMs = 10000;
// Frames of the signal handler itself above the fault's frame; past this many the
// fault's frame is taken as not found.
constexpr int kMostHandlerFrames = 64;

// One area for the whole process: each walk writes over the last one's records, so they hold only
// until the next walk.
std::atomic<CallStackArea*> g_area{nullptr};

// Way back out of a frame capture that faulted.
sigjmp_buf g_captureEscape;
// True only while g_captureEscape holds a place that can still be jumped to.
std::atomic<bool> g_capturing{false};

// The mapping must be shared: in a private one the child's writes would go to its own copies of
// the pages and never reach the parent.
CallStackArea* MapArea() {
  void* memory = ::mmap(nullptr, sizeof(CallStackArea), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  return new (memory) CallStackArea();
}

// What CollectFrame carries from one frame to the next; the frames themselves go into the area.
struct Capture {
  CallStackArea* area = nullptr;
  bool fromContext = false;
  uint64_t faultAddress = 0;
  bool faultFrameFound = false;
  int handlerFramesLeft = kMostHandlerFrames;
  int callerFramesToSkip = 0;
  uint64_t lastAddress = 0;
  uint64_t lastFrameBase = 0;
  bool endless = false;
  bool faulted = false;
};

// Called by the unwinder for each frame, innermost first; any result but _URC_NO_REASON ends the
// walk. Frames before the wanted start are passed over without being recorded.
_Unwind_Reason_Code CollectFrame(struct _Unwind_Context* context, void* argument) {
  Capture& capture = *static_cast<Capture*>(argument);
  CallStackArea& area = *capture.area;
  int beforeInstruction = 0;
  const uint64_t address = _Unwind_GetIPInfo(context, &beforeInstruction);
  const uint64_t frameBase = _Unwind_GetCFA(context);
  if (capture.fromContext && !capture.faultFrameFound) {
    // The handler's own frames come first; the frame interrupted by the signal is the
    // one the unwinder marks as a signal frame's caller, at the context's address.
    if (beforeInstruction && address == capture.faultAddress) {
      capture.faultFrameFound = true;
    } else {
      // Counts down from 64, so the 64th frame that does not match ends the search with nothing
      // recorded.
      return --capture.handlerFramesLeft > 0 ? _URC_NO_REASON : _URC_END_OF_STACK;
    }
  } else if (!capture.fromContext && capture.callerFramesToSkip > 0) {
    --capture.callerFramesToSkip;
    return _URC_NO_REASON;
  }
  // Both values must repeat. Recursion brings back the same address with a different frame base,
  // and is recorded as usual.
  if (area.frameCount > 0 && address == capture.lastAddress && frameBase == capture.lastFrameBase) {
    capture.endless = true;
    return _URC_END_OF_STACK;
  }
  if (area.frameCount >= kMaxCallStackFrames) return _URC_END_OF_STACK;
  area.programCounters[area.frameCount] = address;
  area.exactAddress[area.frameCount] = beforeInstruction ? 1 : 0;
  ++area.frameCount;
  capture.lastAddress = address;
  capture.lastFrameBase = frameBase;
  // A zero address is recorded and then ends the walk, so it can only be the last frame collected
  // here.
  return address == 0 ? _URC_END_OF_STACK : _URC_NO_REASON;
}

uint64_t ContextInstructionPointer(const ucontext_t* context) {
#if defined(__x86_64__)
  return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return context->uc_mcontext.pc;
#else
#error "the instruction pointer of a signal context is not known for this processor"
#endif
}

// A call through a null function pointer faults at address 0, where the unwinder finds
// no frame: the return address on top of the stack still names the caller.
// The stack pointer of a fault may point anywhere: read through the kernel, which
// answers EFAULT where a plain read would fault again.
uint64_t ReturnAddressAtStackTop(const ucontext_t* context) {
#if defined(__x86_64__)
  uint64_t value = 0;
  iovec local{&value, sizeof(value)};
  iovec remote{reinterpret_cast<void*>(context->uc_mcontext.gregs[REG_RSP]), sizeof(value)};
  // A failed or short read does not equal the full size and gives 0, which ReportFrame later
  // leaves out.
  return ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0) == sizeof(value) ? value : 0;
#else
  (void)context;
  return 0;
#endif
}

// Must stay out of line, as WalkCallStack must: the skip count of 2 relies on each having a frame
// of its own. Frames recorded before a fault in the unwinder stay in the area and are still
// reported.
__attribute__((noinline)) void CaptureFrames(Capture& capture, const ucontext_t* context) {
  CallStackArea& area = *capture.area;
  if (context) {
    capture.fromContext = true;
    capture.faultAddress = ContextInstructionPointer(context);
  } else {
    // This function and WalkCallStack: the walk starts at WalkCallStack's caller.
    capture.callerFramesToSkip = 2;
  }
  // The 1 saves the signal mask. Jumping out of a signal handler skips the return that would
  // restore it, and the fault's signal would stay blocked.
  if (sigsetjmp(g_captureEscape, 1) == 0) {
    g_capturing.store(true);
    _Unwind_Backtrace(CollectFrame, &capture);
    // Cleared before this function returns; afterwards g_captureEscape would lead into a frame
    // that is gone.
    g_capturing.store(false);
  } else {
    capture.faulted = true;
  }
  // The unwinder never reached the interrupted frame, so the context's own address becomes the
  // single frame, marked as exact.
  if (context && !capture.faultFrameFound) {
    area.frameCount = 0;
    area.programCounters[area.frameCount] = capture.faultAddress;
    area.exactAddress[area.frameCount++] = 1;
  }
  // Holds whether the unwinder found the frame at address 0 or the fallback above supplied it; the
  // caller is then added as a return address, not an exact one.
  if (context && capture.faultAddress == 0 && area.frameCount == 1) {
    area.programCounters[area.frameCount] = ReturnAddressAtStackTop(context);
    area.exactAddress[area.frameCount++] = 0;
  }
}

int64_t MonotonicMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  // 12 s and 345678901 ns give 12345 ms. The monotonic clock keeps changes of the system time from
  // moving the deadline.
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// True when the child ended by itself within the limit; otherwise it is killed.
bool WaitForChild(pid_t child) {
  const int64_t deadline = MonotonicMs() + kSymbolTimeLimitMs;
  for (;;) {
    int status = 0;
    // With WNOHANG the result is 0 while the child still runs, so the loop looks again every 5 ms
    // until the deadline.
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // SIGCHLD ignored: the child was reaped by the system.
    if (ended < 0 && errno != EINTR) return true;
    if (MonotonicMs() >= deadline) break;
    const timespec pause{0, 5 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  // Collects the killed child so that no zombie stays behind; a wait broken off by a signal is
  // repeated.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return false;
}

// The child inherits the parent's handlers. With the default actions a fault while symbolising
// simply ends the child, instead of starting a crash report inside it.
void ResetFaultSignals() {
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::signal(signal, SIG_DFL);
}

const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* c = path; *c; ++c) {
    if (*c == '/') name = c + 1;
  }
  return name;
}

}  // namespace

// Returns normally when no capture is running; otherwise it does not return, and control reappears
// at sigsetjmp in CaptureFrames. The exchange clears the flag first, so one capture is escaped at
// most once.
void EscapeFaultedCapture() {
  if (!g_capturing.exchange(false)) return;
  siglongjmp(g_captureEscape, 1);
}

void PrepareCallStackWalker() {
  if (!g_area.load()) {
    CallStackArea* area = MapArea();
    CallStackArea* expected = nullptr;
    // When two threads map at once, the first one's area stays and the other unmaps its own.
    if (area && !g_area.compare_exchange_strong(expected, area)) ::munmap(area, sizeof(CallStackArea));
  }
  // The unwinder sets itself up on first use; do that now, not in a signal handler.
  Capture warmUp;
  // The trial walk records real frames into the area; setting the count back to 0 drops them.
  warmUp.area = g_area.load();
  if (warmUp.area) {
    warmUp.area->frameCount = 0;
    _Unwind_Backtrace(CollectFrame, &warmUp);
    warmUp.area->frameCount = 0;
  }
}

CallStackArea* GetCallStackArea() {
  if (!g_area.load()) PrepareCallStackWalker();
  return g_area.load();
}

// Giving a search path switches the option on by itself. Only the pointer is kept, so the text
// must outlive the walker.
CCallStackWalker::CCallStackWalker(int options, const char* searchPath)
    : options_(searchPath ? options | kCallStackBuildSearchPath : options), searchPath_(searchPath) {
  line_[0] = '\0';
}

CCallStackWalker::~CCallStackWalker() = default;

// Returns false only when there is no area. A failed fork, or a child that fails or is killed, is
// reported as an error and the frames still follow. A null context means the walk starts at the
// caller.
__attribute__((noinline)) bool CCallStackWalker::WalkCallStack(const ucontext_t* context) {
  CallStackArea* area = GetCallStackArea();
  if (!area) {
    ReportHelperError("mmap", static_cast<uint32_t>(errno), 0);
    return false;
  }
  // All counts go back to 0 before the capture and the fork: CollectFrame and the child both
  // continue from the values they find.
  area->frameCount = 0;
  area->modulesListed.store(0);
  area->framesDone.store(0);
  area->symbolsReady.store(0);

  Capture capture;
  capture.area = area;
  CaptureFrames(capture, context);
  if (capture.faulted || (context && !capture.faultFrameFound)) {
    ReportHelperError("_Unwind_Backtrace", 0, area->programCounters[0]);
  }

  // _Fork runs no pthread_atfork handlers, which could wait on a lock the interrupted code holds.
  const pid_t child = ::_Fork();
  if (child == 0) {
    ResetFaultSignals();
    FillCallStackSymbols(*area, searchPath_, options_);
    ::_exit(0);
  }
  if (child < 0) {
    ReportHelperError("fork", static_cast<uint32_t>(errno), 0);
  } else if (!WaitForChild(child)) {
    ReportHelperError("SymbolChild", 0, 0);
  }
  ReportSymbols(area->frameCount);
  if (capture.endless) {
    ReportHelperError("StackWalk64-Endless-Callstack!", 0, capture.lastAddress);
  }
  return true;
}

// Reports in a fixed order: the symbol set-up if it succeeded, the modules, then the frames. With
// 20 frames and a child that ended after 12, frames 0 to 11 are complete and 12 to 19 are filled
// in here.
void CCallStackWalker::ReportSymbols(uint32_t frameCount) {
  CallStackArea& area = *GetCallStackArea();
  if (area.symbolsReady.load()) ReportSymbolInit(area.searchPath, static_cast<uint32_t>(options_), area.userName);
  const uint32_t modules = ModuleCount();
  for (uint32_t i = 0; i < modules; ++i) {
    const CallStackModule& module = area.modules[i];
    ReportModuleLoad(module.path, BaseName(module.path), module.base, static_cast<uint32_t>(module.size), "ELF",
                     module.path);
  }
  const uint32_t described = area.framesDone.load();
  for (uint32_t i = 0; i < frameCount; ++i) {
    CallStackFrame& frame = area.frames[i];
    if (i >= described) {
      // The child did not get this far: the address, and the module when listed.
      const uint64_t programCounter = area.programCounters[i];
      // The child may have stopped in the middle of this record, so it is emptied before use.
      frame = CallStackFrame{};
      frame.programCounter = programCounter;
      for (uint32_t m = 0; m < modules; ++m) {
        const CallStackModule& module = area.modules[m];
        if (programCounter >= module.base && programCounter - module.base < module.size) {
          CopyText(frame.loadedImageName, sizeof(frame.loadedImageName), module.path);
          CopyText(frame.moduleName, sizeof(frame.moduleName), BaseName(module.path));
          frame.imageBase = module.base;
          break;
        }
      }
    }
    ReportFrame(i == 0 ? kFrameFirst : kFrameNext, &frame);
  }
  // The deepest frame is handed over once more as an end mark: three frames give first, next,
  // next, last. ReportFrame prints nothing for the last kind.
  if (frameCount > 0) ReportFrame(kFrameLast, &area.frames[frameCount - 1]);
}

uint32_t CCallStackWalker::ModuleCount() const {
  const CallStackArea* area = g_area.load();
  if (!area) return 0;
  const uint32_t count = area->modulesListed.load();
  return count < kMaxCallStackModules ? count : kMaxCallStackModules;
}

// The index must be below ModuleCount(), which is 0 as long as no area exists; nothing is checked
// here.
const CallStackModule& CCallStackWalker::Module(uint32_t index) const { return g_area.load()->modules[index]; }

void CCallStackWalker::ReportSymbolInit(const char* searchPath, uint32_t symbolOptions, const char* userName) {
  FixedText text(line_, sizeof(line_));
  text.Append("SymInit: Symbol-SearchPath: '").Append(searchPath).Append("', symOptions: ");
  text.AppendDecimal(symbolOptions).Append(", UserName: '").Append(userName).Append("'");
  EmitLine(text.c_str());
}

void CCallStackWalker::ReportModuleLoad(const char* imageName, const char* moduleName, uint64_t baseAddress,
                                        uint32_t size, const char* symbolType, const char* loadedImageName) {
  FixedText text(line_, sizeof(line_));
  text.Append(imageName).Append(':').Append(moduleName).Append(" (0x").AppendHex(baseAddress, 16);
  // A listed module is always loaded: its result is 0.
  text.Append("), size: ").AppendDecimal(size).Append(" (result: 0), SymType: '").Append(symbolType);
  text.Append("', image: '").Append(loadedImageName).Append("'");
  EmitLine(text.c_str());
}

// Prints the best name there is, from fully demangled down to a blank. With a source line the
// result looks like "[/src/a.cpp (42): ns::f(int)]"; without one, the address and module take its
// place.
void CCallStackWalker::ReportFrame(int kind, CallStackFrame* frame) {
  if (kind == kFrameLast || frame->programCounter == 0) return;
  const char* name = frame->fullyUndecoratedName[0]   ? frame->fullyUndecoratedName
                     : frame->undecoratedName[0]      ? frame->undecoratedName
                     : frame->symbolName[0]           ? frame->symbolName
                                                      : " ";
  FixedText text(line_, sizeof(line_));
  if (frame->sourceFileName[0] != '\0') {
    text.Append('[').Append(frame->sourceFileName).Append(" (").AppendDecimal(frame->lineNumber);
    text.Append("): ").Append(name).Append(']');
  } else {
    const char* module = frame->moduleName[0] ? frame->moduleName : " ";
    text.Append("[0x").AppendHex(frame->programCounter, 16).Append(" (").Append(module);
    text.Append("):  : ").Append(name).Append(']');
  }
  EmitLine(text.c_str());
}

void CCallStackWalker::ReportHelperError(const char* functionName, uint32_t errorCode, uint64_t address) {
  // Every report builds its text in the same line_ buffer, so the text handed to EmitLine lasts
  // only until the next report.
  FixedText text(line_, sizeof(line_));
  text.Append("ERROR: ").Append(functionName).Append(", GetLastError: ").AppendDecimal(errorCode);
  text.Append(" (Address: 0x").AppendHex(address, 16).Append(')');
  EmitLine(text.c_str());
}

void CCallStackWalker::EmitLine(const char* text) {
  // Debugger output: shown only when asked for, as on Windows only a debugger sees it.
  if (!std::getenv("ORVANE_DEBUG_OUTPUT")) return;
  WriteAll(STDERR_FILENO, text);
  WriteAll(STDERR_FILENO, "\n");
}

}  // namespace crashreport
