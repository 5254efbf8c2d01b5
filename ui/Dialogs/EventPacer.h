// How a long job's window lets pending events through while the job runs on the
// user-interface thread: at most once per interval from the places that ask whether it
// is due (a progress report, the moment before a drive read, a chunk of the Full Scan),
// or at once where the window wants it. Each window keeps its own interval.
#pragma once

#include "Kernel/Base/Types.h"

class EventPacer {
 public:
  explicit EventPacer(u32 intervalMs) : m_nInterval(intervalMs) {}

  // 0 lets events through every time one is asked whether it is due.
  void SetInterval(u32 intervalMs) { m_nInterval = intervalMs; }

  // The job begins: the interval counts from now, and the count of pumps from 0.
  void Restart();
  // Lets events through when the interval has passed since the last time.
  void PumpWhenDue();
  // Lets events through now.
  void Pump();

  // How often events were let through since Restart.
  int GetPumpCount() const { return m_nPumps; }

 private:
  u32 m_nInterval;
  u32 m_nLastPump = 0;
  int m_nPumps = 0;
};
