// The moment between two reads of a drive, given to the window of the job that runs.
//
// Every job runs on the user-interface thread, and one read of a damaged disc can take
// the drive many seconds of retries. So that the window stays alive and a stop is heard
// at once, the window running a job installs itself here for the job's length
// (KBetweenReadsScope), and every volume asks it before each read it sends to its drive:
// the window lets events through on its own cadence and answers whether the job was
// stopped. A stopped job reads nothing more: what it asked for and did not get reads as
// zeros, as an unreadable sector does. The volume also tells the window which sectors
// it gave as zeros because the drive could not read them, and, during a read of a
// file's data (ContentRead.h), which of the file's own bytes those were, so a save can
// say which files hold such zeros and how many.
#pragma once

#include "Kernel/Base/Types.h"

class IBetweenReads {
 public:
  virtual ~IBetweenReads() = default;
  // Before a read of count sectors from firstSector (the volume's own numbers) is sent
  // to the drive; nonzero when the job was stopped.
  virtual int BeforeDeviceRead(u64 firstSector, u32 count) = 0;
  // count sectors of sectorBytes each, from firstSector on, were given to the job as
  // zeros because the drive refused them, or a trim gave them up, in this read or
  // earlier in the job.
  virtual void SectorsUnreadable(u64 /*firstSector*/, u32 /*count*/, u32 /*sectorBytes*/) {}
  // Of those sectors, length bytes from fileOffset on were the file's own data, during
  // a read of a file's data.
  virtual void FileBytesUnreadable(u64 /*fileOffset*/, u64 /*length*/) {}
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
int BeforeDeviceRead(u64 firstSector, u32 count);
// Tells the installed window, if any, of the sectors, and of the file's bytes among
// them during a read of a file's data.
void SectorsUnreadable(u64 firstSector, u32 count, u32 sectorBytes);

}  // namespace kernel
