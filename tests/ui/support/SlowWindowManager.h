// A window manager for a test's own X server that maps each window it is asked to map
// only after a delay, as a real manager does while it frames and places the window: a
// program's window is shown at once but exposed, and so on screen, only later. It runs
// on a thread of its own over a connection of its own; moves and resizes it grants at
// once.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

struct xcb_connection_t;

namespace uitest {

class SlowWindowManager {
 public:
  // Takes over the window management of the display DISPLAY names.
  explicit SlowWindowManager(std::chrono::milliseconds mapDelay);
  ~SlowWindowManager();
  SlowWindowManager(const SlowWindowManager&) = delete;
  SlowWindowManager& operator=(const SlowWindowManager&) = delete;

  // False when there is no display or another manager has it.
  bool IsRunning() const { return m_Thread.joinable(); }

 private:
  using Clock = std::chrono::steady_clock;

  void Run();
  // Maps the windows whose delay has passed.
  void MapDue();

  xcb_connection_t* m_pConnection = nullptr;
  std::chrono::milliseconds m_Delay;
  std::vector<std::pair<uint32_t, Clock::time_point>> m_Pending;
  std::atomic<bool> m_bStop{false};
  std::thread m_Thread;
};

}  // namespace uitest
