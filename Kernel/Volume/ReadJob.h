// A job: one thing the user started that reads the disc, from its first read to its
// last — a Quick Scan, a Full Scan from its sector pass through the rebuilding at its
// end, a save, a preview.
//
// A drive can spend seconds to minutes on each sector it cannot read, so for the length
// of a job the optical volume remembers what its drive failed (RememberedSectors.h):
// the sectors it refused when asked for alone, which no later read of the job asks for;
// and the sectors a trim gave up untried between two refusals, which later reads of
// content (the Deep Scan, a file's data) take as zeros without asking and reads of
// file-system structure and the sector pass still ask for (ContentRead.h). The next job
// starts with nothing remembered: scanning again, after the disc was cleaned say, asks
// the drive again. Outside every job nothing is remembered.
#pragma once

#include "Kernel/Base/Types.h"

// The outermost scope begins a job and ends it when it goes; scopes made inside it
// belong to the same job, so a command can hold one job over several windows.
class KReadJobScope {
 public:
  KReadJobScope();
  ~KReadJobScope();
  KReadJobScope(const KReadJobScope&) = delete;
  KReadJobScope& operator=(const KReadJobScope&) = delete;
};

namespace kernel {

// The job that runs: a number no earlier job had, or 0 outside every job.
u64 CurrentReadJob();

}  // namespace kernel
