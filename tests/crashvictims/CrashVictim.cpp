// Faults on purpose under the crash guard; the first argument names the fault. The
// faulting functions are kept from the sanitizers, so the fault itself reaches the
// guard in the sanitized build too.
#include <cstdlib>
#include <cstring>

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

int Run(void* data) {
  const char* mode = static_cast<const char*>(data);
  if (std::strcmp(mode, "null-write") == 0) WriteThroughNull();
  if (std::strcmp(mode, "divide") == 0) g_sink = DivideByZero(7);
  if (std::strcmp(mode, "abort") == 0) AbortNow();
  if (std::strcmp(mode, "overflow") == 0) g_sink = RecurseForever(0);
  if (std::strcmp(mode, "null-call") == 0) CallThroughNull();
  if (std::strcmp(mode, "template") == 0) FaultIn<Holder<int>>();
  // "return": no fault; the guard hands back the body's result.
  return 7;
}

}  // namespace victim

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  crashreport::PrepareCrashReport();
  return crashreport::RunGuarded(victim::Run, argv[1]);
}
