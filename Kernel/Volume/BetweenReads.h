// The moment between two reads of a drive, given to the window of the job that runs.
//
// Every job runs on the user-interface thread, and one read of a damaged disc can take
// the drive many seconds of retries. So that the window stays alive and a stop is heard
// at once, the window running a job installs itself here for the job's length
// (KBetweenReadsScope), and every volume asks it before each read it sends to its drive:
// the window lets events through on its own cadence and answers whether the job was
// stopped. A stopped job reads nothing more: what it asked for and did not get reads as
// zeros, as an unreadable sector does.
#pragma once

class IBetweenReads {
 public:
  virtual ~IBetweenReads() = default;
  // Before a read of the drive; nonzero when the job was stopped.
  virtual int BeforeDeviceRead() = 0;
};

// Installs a window for its lifetime and puts back the one it replaced when it goes, so
// scopes nest: while an inner scope lives, only its window is asked.
class KBetweenReadsScope {
 public:
  explicit KBetweenReadsScope(IBetweenReads* window);
  ~KBetweenReadsScope();
  KBetweenReadsScope(const KBetweenReadsScope&) = delete;
  KBetweenReadsScope& operator=(const KBetweenReadsScope&) = delete;

 private:
  IBetweenReads* m_pPrevious;
};

namespace kernel {

// Asks the installed window, if any; nonzero when the job was stopped.
int BeforeDeviceRead();

}  // namespace kernel
