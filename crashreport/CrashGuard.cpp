#include "crashreport/CrashGuard.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "crashreport/CallStackWalker.h"
#include "crashreport/CrashReport.h"
#include "crashreport/ExceptionCodes.h"

namespace crashreport {

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kFaultSignalCount = sizeof(kFaultSignals) / sizeof(kFaultSignals[0]);
// Room for the report's own frames and the unwinder, with a guard page below.
constexpr size_t kAlternateStackSize = 1024 * 1024;

struct GuardState {
  bool prepared = false;
  void* alternateStack = nullptr;  // usable part, above the guard page
  pid_t processId = 0;
};
GuardState g_guard;

// The thread writing the report, 0 while none does.
std::atomic<pid_t> g_reportingThread{0};

pid_t CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

uint64_t InstructionPointer(const ucontext_t* context) {
#if defined(__x86_64__)
  return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return context->uc_mcontext.pc;
#endif
}

uint64_t StackPointer(const ucontext_t* context) {
#if defined(__x86_64__)
  return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
  return context->uc_mcontext.sp;
#endif
}

void HandleFaultSignal(int signal, siginfo_t* info, void* rawContext) {
  const pid_t thread = CurrentThreadId();
  pid_t expected = 0;
  if (!g_reportingThread.compare_exchange_strong(expected, thread)) {
    // A fault in a child of the report ends that child. A fault in the report itself
    // ends the process at once, unless it came from following a damaged stack: then the
    // report goes on without the rest of the frames. A fault on another thread waits,
    // so the report under way can finish and end the process.
    if (::getpid() != g_guard.processId) ::_exit(kSecondFaultExitStatus);
    if (expected == thread) {
      EscapeFaultedCapture();
      ::_exit(kSecondFaultExitStatus);
    }
    for (;;) ::pause();
  }
  // Standard error may be a pipe nobody reads any more: a failed write must not end
  // the report.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);

  const auto* context = static_cast<const ucontext_t*>(rawContext);
  CrashContext crash;
  crash.signal = signal;
  crash.signalCode = info ? info->si_code : 0;
  crash.exceptionAddress = InstructionPointer(context);
  // si_addr is an address only when the system raised the signal (si_code above 0);
  // for one sent by kill or raise the same bytes hold the sender's identity.
  crash.accessAddress = info && info->si_code > 0 ? reinterpret_cast<uint64_t>(info->si_addr) : 0;
  crash.exceptionCode =
      ExceptionCodeForSignal(signal, crash.signalCode, crash.accessAddress, StackPointer(context));
  crash.context = context;
  WriteCrashReport(crash);
  ::_exit(kCrashExitStatus);
}

}  // namespace

void PrepareCrashReport() {
  if (g_guard.prepared) return;
  PrepareCrashPage();
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  const size_t guardSize = pageSize > 0 ? static_cast<size_t>(pageSize) : 4096;
  void* memory = ::mmap(nullptr, kAlternateStackSize + guardSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory != MAP_FAILED) {
    // The lowest page stays inaccessible: running off the alternate stack faults
    // instead of writing over whatever lies below it.
    ::mprotect(memory, guardSize, PROT_NONE);
    g_guard.alternateStack = static_cast<char*>(memory) + guardSize;
  }
  g_guard.processId = ::getpid();
  g_guard.prepared = true;
}

int RunGuarded(int (*body)(void*), void* data) {
  PrepareCrashReport();
  // The alternate stack serves this thread only (each thread has its own), and one is
  // enough: the program's code runs on this thread alone, as the user-interface thread
  // runs every job and neither the engine nor the plug-in starts a thread. Threads a
  // library starts (Qt's, the media back end's) share the handlers, which belong to the
  // process, so a fault there is reported from that thread's own stack; only running
  // out of such a stack, in the library's code, goes without a report.
  stack_t previousStack{};
  bool stackSet = false;
  if (g_guard.alternateStack) {
    stack_t stack{};
    stack.ss_sp = g_guard.alternateStack;
    stack.ss_size = kAlternateStackSize;
    stackSet = ::sigaltstack(&stack, &previousStack) == 0;
  }

  struct sigaction action {};
  action.sa_sigaction = HandleFaultSignal;
  // SA_NODEFER: a fault inside the report comes back to the handler, which ends the
  // process at once (a blocked fault signal would leave that to the kernel).
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&action.sa_mask);
  struct sigaction previous[kFaultSignalCount] = {};
  for (size_t i = 0; i < kFaultSignalCount; ++i) ::sigaction(kFaultSignals[i], &action, &previous[i]);

  const int result = body(data);

  for (size_t i = 0; i < kFaultSignalCount; ++i) ::sigaction(kFaultSignals[i], &previous[i], nullptr);
  if (stackSet) ::sigaltstack(&previousStack, nullptr);
  return result;
}

}  // namespace crashreport
