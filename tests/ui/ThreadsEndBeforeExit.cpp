// Linked into every window test program. Qt's threads (QtTest's watchdog, those of the
// sound effects) are waited for as their work ends, but a thread's own Qt data is
// released only as the thread itself ends, a moment later. When the program exits
// first, the leak check at exit finds that data unreleased (seen under load: 152
// bytes allocated by a QThread's constructor). At exit the program waits here, at most
// a second, for every other thread to end.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

bool OtherThreadsRun() {
  std::error_code error;
  int threads = 0;
  for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
       task.increment(error)) {
    ++threads;
  }
  return threads > 1;
}

void WaitForOtherThreads() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (OtherThreadsRun() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Handlers run in the reverse order of their registration: this one, registered as the
// program starts, runs after Qt's own (registered later) and before the sanitizer's
// leak check (registered earlier).
[[maybe_unused]] const int kRegistered = std::atexit(&WaitForOtherThreads);

}  // namespace
