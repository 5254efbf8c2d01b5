// Faults on purpose under the crash guard; the first argument names the fault. The
// faulting functions are kept from the sanitizers, so the fault itself reaches the
// guard in the sanitized build too.
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "crashreport/CrashGuard.h"

#define VICTIM_FUNCTION __attribute__((noinline, no_sanitize("address", "undefined")))

namespace victim {

volatile int g_zero = 0;
volatile int g_neverDepth = -1;
int g_sink = 0;

VICTIM_FUNCTION void WriteThroughNull() {
  volatile int* volatile target = nullptr;
  *target = 42;  // FAULT LINE: null-write
}

VICTIM_FUNCTION int DivideByZero(int value) {
  return value / g_zero;  // FAULT LINE: divide
}

VICTIM_FUNCTION void AbortNow() { std::abort(); }

VICTIM_FUNCTION int RecurseForever(int depth) {
  volatile char pad[512];
  pad[depth % 512] = static_cast<char>(depth);
  if (depth == g_neverDepth) return 0;
  return RecurseForever(depth + 1) + pad[depth % 512];
}

VICTIM_FUNCTION void CallThroughNull() {
  void (*volatile function)() = nullptr;
  function();
  g_sink = 1;
}

template <typename T>
struct Holder {
  T value;
};

template <typename T>
VICTIM_FUNCTION void FaultIn() {
  volatile T* volatile target = nullptr;
  target->value = 1;
}

VICTIM_FUNCTION void ExecuteTrap() { __builtin_trap(); }

// Reads a mapped page that lies past the end of its file.
VICTIM_FUNCTION void ReadPastMappedFile() {
  const int file = ::open("/tmp", O_TMPFILE | O_RDWR, 0600);
  if (file < 0 || ::ftruncate(file, 4096) != 0) return;
  void* mapped = ::mmap(nullptr, 8192, PROT_READ, MAP_SHARED, file, 0);
  if (mapped == MAP_FAILED) return;
  g_sink = static_cast<volatile char*>(mapped)[4096];
}

// Faults with a stack pointer that points at nothing, so following the stack from the
// fault faults again.
VICTIM_FUNCTION void FaultWithWildStackPointer() {
#if defined(__x86_64__)
  asm volatile("mov $0x1000, %%rsp\n\tud2" ::: "memory");
#else
  __builtin_trap();
#endif
}

// Several threads fault at once: one report, one end.
void FaultOnThreads() {
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&go] {
      while (!go.load()) {
      }
      WriteThroughNull();
    });
  }
  go.store(true);
  WriteThroughNull();
  for (std::thread& thread : threads) thread.join();
}

std::atomic<bool> g_loaderLockHeld{false};

int HoldLoaderLock(struct dl_phdr_info*, size_t, void*) {
  g_loaderLockHeld.store(true);
  for (;;) ::pause();
}

// Another thread sits inside the loader's module walk, holding its lock, when this one
// faults: whatever needs that lock while reporting would wait for ever.
void FaultWhileAnotherThreadHoldsTheLoaderLock() {
  std::thread([] { ::dl_iterate_phdr(HoldLoaderLock, nullptr); }).detach();
  while (!g_loaderLockHeld.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  WriteThroughNull();
}

int Run(void* data) {
  const char* mode = static_cast<const char*>(data);
  if (std::strcmp(mode, "null-write") == 0) WriteThroughNull();
  if (std::strcmp(mode, "divide") == 0) g_sink = DivideByZero(7);
  if (std::strcmp(mode, "abort") == 0) AbortNow();
  if (std::strcmp(mode, "overflow") == 0) g_sink = RecurseForever(0);
  if (std::strcmp(mode, "null-call") == 0) CallThroughNull();
  if (std::strcmp(mode, "template") == 0) FaultIn<Holder<int>>();
  if (std::strcmp(mode, "illegal") == 0) ExecuteTrap();
  if (std::strcmp(mode, "bus") == 0) ReadPastMappedFile();
  if (std::strcmp(mode, "wild-stack") == 0) FaultWithWildStackPointer();
  if (std::strcmp(mode, "threads") == 0) FaultOnThreads();
  if (std::strcmp(mode, "loader-lock") == 0) FaultWhileAnotherThreadHoldsTheLoaderLock();
  // A fault signal sent by kill, as another process would: si_addr holds no address.
  if (std::strcmp(mode, "kill-segv") == 0) ::kill(::getpid(), SIGSEGV);
  if (std::strcmp(mode, "kill-bus") == 0) ::kill(::getpid(), SIGBUS);
  // "return": no fault; the guard hands back the body's result.
  return 7;
}

}  // namespace victim

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  crashreport::PrepareCrashReport();
  return crashreport::RunGuarded(victim::Run, argv[1]);
}
